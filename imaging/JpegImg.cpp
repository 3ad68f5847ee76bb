/*
 * Holds a finished JPEG stream together with the shape of its page, reference counted and
 * answering to both image interfaces. The image owns the stream.
 */
#include "JpegImg.h"

#include <cstdlib>

#include "ComAnswer.h"

namespace orv {

CJpegImg::CJpegImg(int32_t width, int32_t length, int32_t sync, int32_t xres, int32_t yres)
    : m_width(width), m_length(length), m_sync(sync), m_xres(xres), m_yres(yres) {}

CJpegImg::~CJpegImg() { std::free(m_stream); }

HRESULT STDMETHODCALLTYPE CJpegImg::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvImage, IID_IOrvImage2});
}

ULONG STDMETHODCALLTYPE CJpegImg::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CJpegImg::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

void CJpegImg::set_stream(uint8_t* stream, int32_t size) {
    // Setting the same pointer again must not free it; any stream passed in has to suit std::free.
    if (stream != m_stream) std::free(m_stream);
    m_stream = stream;
    m_size = size;
}

}  // namespace orv
