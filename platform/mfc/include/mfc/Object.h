// The root of the class library's objects: a run-time class record per class,
// so that code can ask an object for its class name and its bases.
#pragma once

#include <windows.h>

namespace mfc {

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;  // null for CObject

    // TRUE when this class is `base` or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    static const CRuntimeClass* GetThisClass();

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

}  // namespace mfc

#define RUNTIME_CLASS(className) (className::GetThisClass())

// In the class: DECLARE_DYNAMIC(CMyDialog); in one source file:
// IMPLEMENT_DYNAMIC(CMyDialog, mfc::CDialog). GetRuntimeClass()->m_lpszClassName
// then answers "CMyDialog".
#define DECLARE_DYNAMIC(className)                               \
public:                                                          \
    static const ::mfc::CRuntimeClass* GetThisClass();           \
    const ::mfc::CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(className, baseClassName)                                                     \
    const ::mfc::CRuntimeClass* className::GetThisClass() {                                             \
        static const ::mfc::CRuntimeClass runtimeClass = {#className, int(sizeof(className)),           \
                                                          RUNTIME_CLASS(baseClassName)};                \
        return &runtimeClass;                                                                           \
    }                                                                                                   \
    const ::mfc::CRuntimeClass* className::GetRuntimeClass() const { return RUNTIME_CLASS(className); }
