// The base of every processing step: the pipelines hold ordered lists of
// steps and call them through these slots. A step is owned by the list that
// holds it and has no reference count.
#pragma once

#include <cstdint>

#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// What the list builders act on (get_kind).
enum StepKind : int32_t {
    kKindOther = 0,
    kKindGamma = 1,               // CGamma (CCustomGamma is kKindOther)
    kKindEdge = 2,                // COrvEdge, COrvEdgeBlock
    kKindDeleteHole = 3,          // CDeleteHole
    kKindResolution = 4,          // the resolution converters
    kKindAutoOrientation = 5,     // COrvAutoOrientation
    kKindRemoveLamp = 6,          // CRemoveLamp
    kKindStoreOriginal = 7,       // CStoreOriginalImage
    kKindCutOut = 8,              // CCutOut
};

class COrvIPModule {
public:
    virtual ~COrvIPModule() = default;                      // slot 0
    virtual int32_t get_kind() { return kKindOther; }       // slot 1
    virtual int Init(IOrvAlmanac* info) = 0;                // slot 2
    virtual int UnInit() { return 0; }                      // slot 3
    // slot 4: on return *out is the input itself (passed on), a new image
    // (the pipeline releases the input) or null. A step that keeps the input
    // adds its own reference or sets `in` to null. 0 or a negative code.
    virtual int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) = 0;
    // slot 5: the end of a page in band mode, once per execute_last call; a
    // step that holds lines or bands hands them out here.
    virtual int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
        return execute(in, out, store);
    }

    // The step's class name, as the log and the list tests see it.
    const char* class_name() const { return m_className; }

    COrvIPModule(const COrvIPModule&) = delete;
    COrvIPModule& operator=(const COrvIPModule&) = delete;

protected:
    explicit COrvIPModule(const char* className) : m_className(className) {}

private:
    const char* m_className;
};

// Releases an interface pointer that may be null, and nulls it.
template <typename T>
void ReleaseInterface(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace orv
