// The messages that carry one flatbed page through the pipeline's stages.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "orv/OrvImage.h"

namespace glassbed {

// Message types; 7, 9, 12, 13 and 14 are not assigned.
enum OrvMsgType : int32_t {
    kMsgBatchStart = 1,        // a new page's messages follow
    kMsgImageStart = 2,
    kMsgImage = 3,             // one block or the whole page
    kMsgImages = 4,            // all blocks of the page, for out-of-process processing
    kMsgImageEnd = 5,
    kMsgInformationStart = 6,
    kMsgInformationEnd = 8,
    kMsgBatchEnd = 10,         // the last message of the page
    kMsgError = 11,
    kMsgPointer = 15,
};

// Kinds of a pointer message.
enum OrvPointerKind : int32_t {
    kPointerBackImage = 0,         // IOrvImage, the back side for lamp removal
    kPointerInformationStore = 1,  // IOrvInformationStore of the page
};

class COrvMsg {
public:
    explicit COrvMsg(int32_t type) : m_type(type) {}
    virtual ~COrvMsg() = default;
    virtual int32_t get_type() const { return m_type; }

    COrvMsg(const COrvMsg&) = delete;
    COrvMsg& operator=(const COrvMsg&) = delete;

private:
    int32_t m_type;
};

// One image reference, released with the message unless taken out first.
class COrvImgMsg : public COrvMsg {
public:
    explicit COrvImgMsg(orv::IOrvImage* image) : COrvMsg(kMsgImage), m_image(image) {}
    ~COrvImgMsg() override;
    orv::IOrvImage* get_image() const { return m_image; }
    orv::IOrvImage* take_image() { return std::exchange(m_image, nullptr); }

private:
    orv::IOrvImage* m_image;
};

// A list of images, released with the message unless taken out first.
class COrvImgsMsg : public COrvMsg {
public:
    explicit COrvImgsMsg(orv::IOrvEnumImage* images) : COrvMsg(kMsgImages), m_images(images) {}
    ~COrvImgsMsg() override;
    orv::IOrvEnumImage* get_images() const { return m_images; }
    orv::IOrvEnumImage* take_images() { return std::exchange(m_images, nullptr); }

private:
    orv::IOrvEnumImage* m_images;
};

class COrvErrorMsg : public COrvMsg {
public:
    explicit COrvErrorMsg(int32_t code) : COrvMsg(kMsgError), m_code(code) {}
    int32_t get_code() const { return m_code; }
    void set_code(int32_t code) { m_code = code; }

private:
    int32_t m_code;
};

// A kind and one interface reference, released with the message unless taken out first.
class COrvTagPtrMsg : public COrvMsg {
public:
    COrvTagPtrMsg(int32_t kind, IUnknown* pointer) : COrvMsg(kMsgPointer), m_kind(kind), m_pointer(pointer) {}
    ~COrvTagPtrMsg() override;
    int32_t get_kind() const { return m_kind; }
    IUnknown* get_pointer() const { return m_pointer; }
    IUnknown* take_pointer() { return std::exchange(m_pointer, nullptr); }

private:
    int32_t m_kind;
    IUnknown* m_pointer;
};

// While set, every message allocation fails as if memory had run out (for tests).
void SetMessageAllocationFailing(bool failing);
bool MessageAllocationFailing();

// A new message, or null when there is no memory.
template <typename Message, typename... Args>
Message* AllocateMsg(Args&&... args) {
    if (MessageAllocationFailing()) return nullptr;
    return new (std::nothrow) Message(std::forward<Args>(args)...);
}

}  // namespace glassbed
