// A stage of the flatbed pipeline: it pops messages from its input queue,
// dispatches each by type to a handler, and pushes what it passes on or makes
// into its output queue. The first stage has no input, the last no output.
#pragma once

#include <cstdint>
#include <memory>

#include "MsgOrvQueue.h"
#include "OrvMsg.h"

namespace glassbed {

class COrvProcess {
public:
    // Neither queue is owned. The stage keeps one error and one batch-end
    // message aside from the start, so that it can always end a page below it.
    COrvProcess(CMsgOrvQueue* input, CMsgOrvQueue* output);
    virtual ~COrvProcess();
    COrvProcess(const COrvProcess&) = delete;
    COrvProcess& operator=(const COrvProcess&) = delete;

    // False when the messages kept aside could not be made (no memory).
    bool is_ready() const { return m_spareError && m_spareBatchEnd; }

    // Handlers own the message they receive: they pass it on or delete it.
    virtual void run();                                  // slot 1: the message loop
    virtual void OnBatchStart(COrvMsg* message);         // slot 2
    virtual void OnImageStart(COrvMsg* message);         // slot 3: clears error_seen
    virtual void OnImageData(COrvMsg* message);          // slot 4
    virtual void OnImageDataOutprocess(COrvMsg* message);  // slot 5
    virtual void OnImageDone(COrvMsg* message);          // slot 6
    virtual void OnInformationStart(COrvMsg* message);   // slot 7
    virtual void OnInformationDone(COrvMsg* message);    // slot 8
    virtual void OnBatchDone(COrvMsg* message);          // slot 9
    virtual void OnError(COrvMsg* message);              // slot 10
    virtual void OnUnassigned11(COrvMsg* message);       // slot 11
    virtual void OnUnassigned12(COrvMsg* message);       // slot 12
    virtual void OnPointer(COrvMsg* message);            // slot 13
    virtual void OnUnassigned14(COrvMsg* message);       // slot 14
    // slot 15: into the output queue (waiting for room); deleted without one.
    virtual void ThroughQueue(COrvMsg* message);

    void push_batch_start();
    void push_image_start();
    void push_image_end();
    void push_information_start();
    void push_information_end();
    void push_batch_end();
    void push_error(int32_t code);
    // Each takes over the caller's reference, also when the push fails.
    void push_img(orv::IOrvImage* image);
    void push_img(orv::IOrvEnumImage* images);
    void push_ptr(int32_t kind, IUnknown* pointer);

    // Pops one message (waiting), dispatches it and answers its type; 10 for a null entry.
    int32_t step();
    // Pops and dispatches until a batch end was dispatched; at once without input.
    void pop_until_batch_done();
    // The body of a worker thread: run, and on a thrown ISIS code an error and a
    // batch end below, on anything else a batch end only.
    void run_guarded();

    bool error_seen() const { return m_error_seen != 0; }
    bool batch_done() const { return m_batch_done != 0; }
    bool image_done() const { return m_image_done != 0; }
    int32_t error_code() const { return m_error_code; }
    bool outprocess() const { return m_outprocess != 0; }

protected:
    void dispatch(COrvMsg* message);
    COrvMsg* pop();
    // Into the output queue; deleted when there is none.
    void push(COrvMsg* message);
    void push_plain(int32_t type, const char* name);
    void drain_input();
    // A message that takes over `payload`; without memory the payload is released.
    template <typename Message, typename Payload, typename... Args>
    void push_taking(const char* name, Payload* payload, Args... args);

    uint8_t m_error_seen = 0;
    uint8_t m_batch_done = 0;
    uint8_t m_image_done = 0;
    int32_t m_error_code = 0;
    uint8_t m_outprocess = 0;
    CMsgOrvQueue* m_output;
    CMsgOrvQueue* m_input;

private:
    std::unique_ptr<COrvErrorMsg> m_spareError;
    std::unique_ptr<COrvMsg> m_spareBatchEnd;
};

}  // namespace glassbed
