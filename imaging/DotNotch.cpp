#include "DotNotch.h"

namespace orv {

int CDotNotch::Init(IOrvAlmanac* info) {
    if (int r = m_dot.Init(info); r != 0) return r;
    return m_notch.Init(info);
}

int CDotNotch::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    if (!in) return 0;
    IOrvImage* notched = nullptr;
    if (m_notch.execute(in, &notched, store) != 0) {
        *out = in;
        return 0;
    }
    // The notch result is a new image: the input is no longer the pipeline's.
    if (notched != in) {
        in->Release();
        in = nullptr;
    }
    IOrvImage* dotted = nullptr;
    IOrvImage* notchedIn = notched;
    if (m_dot.execute(notchedIn, &dotted, store) != 0 || !dotted) {
        *out = notched;
        return 0;
    }
    if (dotted != notched) notched->Release();
    *out = dotted;
    return 0;
}

}  // namespace orv
