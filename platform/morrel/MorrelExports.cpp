// morrel20.dll: the text-direction recognition that the orientation step
// binds. The work is done by the portable core; this is its export.
#include <windows.h>

#include "DirectionQuery.h"

extern "C" int32_t ORV_STDCALL OcrRecognizeDirection(orv::morrel::DirectionQuery* query, int32_t* direction) {
    return morrel::RecognizeDirection(query, direction);
}

// The check that the export keeps the contract's type.
static_assert(sizeof(&OcrRecognizeDirection) == sizeof(orv::morrel::RecognizeDirectionFn));
