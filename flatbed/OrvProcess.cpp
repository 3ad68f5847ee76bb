/*
 * Runs one pipeline stage: dispatch records the page state in member flags and hands each popped
 * message to a virtual handler, which by default passes it to the output queue. Ownership moves
 * with the pointer, so nothing touches a message after its dispatch or push. When run throws,
 * run_guarded discards the rest of the page and still ends it below, with messages set aside at
 * construction if memory is gone.
 */
#include "OrvProcess.h"

#include "InfoLog.h"

using orv::LogError;
using orv::LogTrace;

namespace glassbed {

namespace {

constexpr const char* kSourceName = "OrvProcess";

}  // namespace

COrvProcess::COrvProcess(CMsgOrvQueue* input, CMsgOrvQueue* output)
    : m_output(output),
      m_input(input),
      m_spareError(AllocateMsg<COrvErrorMsg>(0)),
      m_spareBatchEnd(AllocateMsg<COrvMsg>(kMsgBatchEnd)) {}

COrvProcess::~COrvProcess() = default;

void COrvProcess::run() {
    // Set by a dispatched batch end and cleared by the next batch start, so a second call returns
    // without popping.
    if (m_batch_done) return;
    // The closing test covers a handler that itself dispatched the batch end, through step or
    // pop_until_batch_done; popping again would reach past this page.
    do {
        COrvMsg* message = pop();
        if (message == nullptr) break;
        // Read before dispatch, since the handler may delete the message or push it on.
        const int32_t type = message->get_type();
        dispatch(message);
        if (type == kMsgBatchEnd) break;
    } while (!m_batch_done);
}

// State changes before the handler runs, so it holds even if the handler throws: an exception from
// OnBatchDone leaves m_batch_done at 1, and drain_input then pops nothing.
void COrvProcess::dispatch(COrvMsg* message) {
    switch (message->get_type()) {
    case kMsgBatchStart:
        m_batch_done = 0;
        m_error_code = 0;
        m_outprocess = 0;
        OnBatchStart(message);
        break;
    case kMsgImageStart:
        m_image_done = 0;
        m_outprocess = 0;
        OnImageStart(message);
        break;
    case kMsgImage:
        OnImageData(message);
        break;
    case kMsgImages:
        m_outprocess = 1;
        OnImageDataOutprocess(message);
        break;
    case kMsgImageEnd:
        m_image_done = 1;
        OnImageDone(message);
        break;
    case kMsgInformationStart:
        OnInformationStart(message);
        break;
    case kMsgInformationEnd:
        OnInformationDone(message);
        break;
    case kMsgBatchEnd:
        m_batch_done = 1;
        m_outprocess = 0;
        // Cleared ahead of OnBatchDone, which therefore reads 0 from error_code; m_error_seen
        // keeps its value.
        m_error_code = 0;
        OnBatchDone(message);
        break;
    case kMsgError:
        m_error_seen = 1;
        // The cast relies on type 11 being built only as COrvErrorMsg. The code is copied out
        // before OnError, which may delete the message.
        m_error_code = static_cast<COrvErrorMsg*>(message)->get_code();
        OnError(message);
        break;
    case kMsgPointer:
        OnPointer(message);
        break;
    default:
        ThroughQueue(message);
        break;
    }
}

void COrvProcess::OnBatchStart(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnImageStart(COrvMsg* message) {
    m_error_seen = 0;
    ThroughQueue(message);
}
void COrvProcess::OnImageData(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnImageDataOutprocess(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnImageDone(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnInformationStart(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnInformationDone(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnBatchDone(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnError(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnUnassigned11(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnUnassigned12(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnPointer(COrvMsg* message) { ThroughQueue(message); }
void COrvProcess::OnUnassigned14(COrvMsg* message) { ThroughQueue(message); }

void COrvProcess::ThroughQueue(COrvMsg* message) {
    LogTrace("COrvProcess::ThroughQueue() start");
    push(message);
    LogTrace("COrvProcess::ThroughQueue() end");
}

// Without an input the answer is null, which ends the base run at once, so a stage without input
// needs its own run to produce anything.
COrvMsg* COrvProcess::pop() { return m_input ? m_input->pop() : nullptr; }

void COrvProcess::push(COrvMsg* message) {
    if (m_output == nullptr || !m_output->push(message)) delete message;
}

void COrvProcess::push_plain(int32_t type, const char* name) {
    LogTrace("COrvProcess::%s() start", name);
    COrvMsg* message = AllocateMsg<COrvMsg>(type);
    if (message == nullptr) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        return;
    }
    push(message);
    LogTrace("COrvProcess::%s() end", name);
}

void COrvProcess::push_batch_start() { push_plain(kMsgBatchStart, "push_batch_start"); }
void COrvProcess::push_image_start() { push_plain(kMsgImageStart, "push_image_start"); }
void COrvProcess::push_image_end() { push_plain(kMsgImageEnd, "push_image_end"); }
void COrvProcess::push_information_start() { push_plain(kMsgInformationStart, "push_information_start"); }
void COrvProcess::push_information_end() { push_plain(kMsgInformationEnd, "push_information_end"); }

void COrvProcess::push_batch_end() {
    LogTrace("COrvProcess::push_batch_end() start");
    COrvMsg* message = AllocateMsg<COrvMsg>(kMsgBatchEnd);
    // Without memory the batch end kept aside goes: the stages below must see the page end.
    if (message == nullptr) message = m_spareBatchEnd.release();
    // The spare serves once: a second failed allocation finds it already released, and no batch
    // end goes out.
    if (message == nullptr) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        return;
    }
    push(message);
    LogTrace("COrvProcess::push_batch_end() end");
}

void COrvProcess::push_error(int32_t code) {
    LogTrace("COrvProcess::push_error(%d) start", code);
    COrvErrorMsg* message = AllocateMsg<COrvErrorMsg>(code);
    // With memory gone, push_error(-4536) takes the spare, built with code 0, and sets it to
    // -4536; a later failure finds no spare and is only logged.
    if (message == nullptr && m_spareError) {
        message = m_spareError.release();
        message->set_code(code);
    }
    if (message == nullptr) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        return;
    }
    push(message);
    LogTrace("COrvProcess::push_error() end");
}

template <typename Message, typename Payload, typename... Args>
void COrvProcess::push_taking(const char* name, Payload* payload, Args... args) {
    LogTrace("COrvProcess::%s start", name);
    Message* message = AllocateMsg<Message>(args..., payload);
    if (message == nullptr) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        // The message would have taken the reference over.
        if (payload) payload->Release();
        return;
    }
    push(message);
    LogTrace("COrvProcess::%s end", name);
}

void COrvProcess::push_img(orv::IOrvImage* image) { push_taking<COrvImgMsg>("push_img()", image); }

void COrvProcess::push_img(orv::IOrvEnumImage* images) { push_taking<COrvImgsMsg>("push_img()", images); }

void COrvProcess::push_ptr(int32_t kind, IUnknown* pointer) {
    push_taking<COrvTagPtrMsg>("push_ptr()", pointer, kind);
}

int32_t COrvProcess::step() {
    COrvMsg* message = pop();
    // Answering 10 for null lets a caller that loops until the batch end stop; m_batch_done is
    // left unchanged.
    if (message == nullptr) return kMsgBatchEnd;
    const int32_t type = message->get_type();
    dispatch(message);
    return type;
}

void COrvProcess::pop_until_batch_done() {
    LogTrace("COrvProcess::pop_until_batch_done() start");
    if (m_input == nullptr) return;
    // Unlike run, this loop does not test m_batch_done, so it also works when the previous page's
    // end left the flag at 1.
    for (;;) {
        COrvMsg* message = pop();
        if (message == nullptr) break;
        const int32_t type = message->get_type();
        dispatch(message);
        if (type == kMsgBatchEnd) break;
    }
    LogTrace("COrvProcess::pop_until_batch_done() end");
}

void COrvProcess::drain_input() {
    // After a throw the stage cannot handle the rest of its page: what is
    // left above is dropped unhandled, so that the stages below see the real
    // code once and one batch end, not the handlers' errors for a broken
    // stage and a batch end ahead of the code. A batch end already
    // dispatched leaves nothing above to drain.
    if (m_input == nullptr) return;
    while (!m_batch_done) {
        COrvMsg* message = pop();
        if (message == nullptr) break;
        const int32_t type = message->get_type();
        delete message;
        // Nothing was dispatched here, so m_batch_done is still 0 and only this test stops the
        // loop before the next page's messages.
        if (type == kMsgBatchEnd) break;
    }
}

void COrvProcess::run_guarded() {
    try {
        run();
    } catch (int code) {
        LogError("throw error. %d error occured", code);
        drain_input();
        // The error goes ahead of the batch end because the base run below stops at the batch end.
        // For example, if OnImageData throws with types 5 and 10 still queued, both are deleted
        // and the stage below gets 11, then 10.
        push_error(code);
        push_batch_end();
    } catch (...) {
        LogError("throw error. Unknown error occured");
        drain_input();
        push_batch_end();
    }
}

}  // namespace glassbed
