/*
 * Stands in for a scanner driver in tests: it answers driver messages from values the test has
 * scripted and keeps a text record of what was sent. Setters fill the maps; DrvSend then either
 * runs a hook or passes the message to Answer, which records it, looks for a scripted failure and
 * only then reads or changes the values. Tests check the outcome through the record and the value
 * getters. Values, script and record share one critical section, which is released while a hook
 * runs.
 */
#include "ScriptedDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orvtest {

namespace {

using namespace orv::isis;

// Passed as the tag to Fail, this makes the failure apply to a message whatever its tag. Answer
// tries it after the exact tag.
constexpr WORD kAnyTag = 0xFFFF;

// Holds the critical section for the enclosing scope, so early returns release it too. The same
// thread may enter again without blocking.
class Lock {
public:
    explicit Lock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~Lock() { LeaveCriticalSection(m_cs); }

private:
    CRITICAL_SECTION* m_cs;
};

// Message parameters carry addresses as LONG, which is 32 bits on Windows. The address therefore
// has to survive being narrowed to LONG and sign-extended back.
template <typename T>
T* Ptr(LONG p) {
    return reinterpret_cast<T*>(static_cast<INT_PTR>(p));
}

// The tag is the low word of p1 and the index the high word. The index is read as signed: p1 =
// 0xFFFF0005 gives tag 5 and index -1, which the long choices use to ask for a range limit.
WORD TagOf(LONG p1) { return static_cast<WORD>(p1 & 0xFFFF); }
int IndexOf(LONG p1) { return static_cast<short>(static_cast<DWORD>(p1) >> 16); }

std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer lines are cut to 599 characters plus the terminator. This shortens only the record: a
    // long SET_ASCII text is still stored whole in the values.
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Decides by how the recorded line begins, so a change to the wording in Answer must be matched
// here. "SET_" also covers SET_DEFAULT. Feeder, flatbed, buffer and hooked messages do not match.
bool IsWrite(const std::string& line) {
    for (const char* prefix : {"SET_", "SAVE_VALUE", "FLUSH_VALUE", "RESTORE_VALUE", "SAVE_FILE", "RESTORE_FILE"})
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

ScriptedDriver::ScriptedDriver() { InitializeCriticalSection(&m_cs); }
ScriptedDriver::~ScriptedDriver() { DeleteCriticalSection(&m_cs); }

void ScriptedDriver::SetLong(WORD tag, LONG value) {
    Lock l(&m_cs);
    m_values.longs[tag] = value;
}
void ScriptedDriver::SetRational(WORD tag, Rational value) {
    Lock l(&m_cs);
    m_values.rationals[tag] = value;
}
void ScriptedDriver::SetAscii(WORD tag, const std::string& value) {
    Lock l(&m_cs);
    m_values.asciis[tag] = value;
}
void ScriptedDriver::SetChoices(WORD tag, const std::vector<LONG>& values) {
    Lock l(&m_cs);
    m_choices[tag] = values;
}
void ScriptedDriver::SetRationalChoices(WORD tag, const std::vector<Rational>& values) {
    Lock l(&m_cs);
    m_rationalChoices[tag] = values;
}
void ScriptedDriver::SetAsciiChoices(WORD tag, const std::vector<std::string>& values) {
    Lock l(&m_cs);
    m_asciiChoices[tag] = values;
}
void ScriptedDriver::SetRange(WORD tag, LONG minimum, LONG maximum) {
    Lock l(&m_cs);
    m_ranges[tag] = {minimum, maximum};
}
// Scripts the answer to a length query for one choice, independently of the choice text. A nonzero
// rc is returned in place of the length.
void ScriptedDriver::SetAsciiLength(WORD tag, int index, LONG length, int rc) {
    Lock l(&m_cs);
    m_asciiLengths[{tag, index}] = {length, rc};
}
// The failure stays in force for each matching message until ClearFailures; it is not used up by
// the first one.
void ScriptedDriver::Fail(WORD msg, WORD tag, int rc) {
    Lock l(&m_cs);
    m_failures[{msg, tag}] = rc;
}
void ScriptedDriver::ClearFailures() {
    Lock l(&m_cs);
    m_failures.clear();
}
// Defaults are kept apart from the current values and reach them only when PIX_TAG_SET_DEFAULT is
// answered.
void ScriptedDriver::SetDefaultLong(WORD tag, LONG value) {
    Lock l(&m_cs);
    m_defaults.longs[tag] = value;
}
void ScriptedDriver::SetDefaultRational(WORD tag, Rational value) {
    Lock l(&m_cs);
    m_defaults.rationals[tag] = value;
}
void ScriptedDriver::SetDefaultAscii(WORD tag, const std::string& value) {
    Lock l(&m_cs);
    m_defaults.asciis[tag] = value;
}
void ScriptedDriver::SetTranslation(const std::string& text, const std::string& translation) {
    Lock l(&m_cs);
    m_translations[text] = translation;
}
void ScriptedDriver::SetInformationString(int n, const std::string& text) {
    Lock l(&m_cs);
    m_infoStrings[n] = text;
}
void ScriptedDriver::SetInformationLong(int n, LONG value) {
    Lock l(&m_cs);
    m_infoLongs[n] = value;
}
// Replaces an earlier hook for the same message. An empty hook gives the message back to Answer,
// since DrvSend tests the hook before calling it.
void ScriptedDriver::OnMessage(WORD msg, Hook hook) {
    Lock l(&m_cs);
    m_hooks[msg] = std::move(hook);
}

std::vector<std::string> ScriptedDriver::Record() const {
    Lock l(&m_cs);
    return m_record;
}
// Returns the changing messages together with the test's own notes, in the order they happened, so
// a test can check what was written between two notes.
std::vector<std::string> ScriptedDriver::Writes() const {
    Lock l(&m_cs);
    std::vector<std::string> writes;
    for (size_t i = 0; i < m_record.size(); ++i)
        if (m_noted[i] || IsWrite(m_record[i])) writes.push_back(m_record[i]);
    return writes;
}
// The record and its note flags are parallel and must be cleared together, as Writes indexes both.
// Values, failures and hooks are kept.
void ScriptedDriver::ClearRecord() {
    Lock l(&m_cs);
    m_record.clear();
    m_noted.clear();
    m_translated.clear();
}
std::vector<std::string> ScriptedDriver::Translated() const {
    Lock l(&m_cs);
    return m_translated;
}
LONG ScriptedDriver::Long(WORD tag) const {
    Lock l(&m_cs);
    auto it = m_values.longs.find(tag);
    return it == m_values.longs.end() ? 0 : it->second;
}
// An unset tag reads as 0/1 here, whereas PIX_TAG_GET_RATIONAL leaves the caller's variable as it
// was.
ScriptedDriver::Rational ScriptedDriver::RationalOf(WORD tag) const {
    Lock l(&m_cs);
    auto it = m_values.rationals.find(tag);
    return it == m_values.rationals.end() ? Rational{0, 1} : it->second;
}
std::string ScriptedDriver::Ascii(WORD tag) const {
    Lock l(&m_cs);
    auto it = m_values.asciis.find(tag);
    return it == m_values.asciis.end() ? std::string() : it->second;
}
// Counts the saves not yet flushed or restored; zero means they were balanced.
int ScriptedDriver::SnapshotDepth() const {
    Lock l(&m_cs);
    return static_cast<int>(m_snapshots.size());
}

// The caller must hold the lock. Both vectors grow together so that m_noted[i] belongs to
// m_record[i].
void ScriptedDriver::Add(const std::string& line, bool noted) {
    m_record.push_back(line);
    m_noted.push_back(noted);
}

void ScriptedDriver::Note(const std::string& line) {
    Lock l(&m_cs);
    Add(line, true);
}

// Each branch casts to the requested interface before storing it, because the two interface bases
// can lie at different addresses in the object. With m_noInformation set, the driver behaves like
// one that lacks the information interface.
HRESULT STDMETHODCALLTYPE ScriptedDriver::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvSDKDriverC) ||
        IsEqualIID(iid, orv::IID_IOrvSDKDriverC2)) {
        *out = static_cast<orv::IOrvSDKDriverC2*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvCommonInformation) && !m_noInformation) {
        *out = static_cast<orv::IOrvCommonInformation*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The test owns the object: the count is kept only to be checked.
ULONG STDMETHODCALLTYPE ScriptedDriver::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
ULONG STDMETHODCALLTYPE ScriptedDriver::Release() { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }

// Only the tag and the kind are recorded; the buffer itself is not read.
int STDMETHODCALLTYPE ScriptedDriver::PutBuffer(WORD tag, WORD kind, void*) {
    Lock l(&m_cs);
    Add(Format("PUT %u %u", tag, kind));
    return 0;
}
int STDMETHODCALLTYPE ScriptedDriver::DrvSendFeeder(WORD msg, LONG p1, LONG p2) {
    Lock l(&m_cs);
    Add(Format("FEEDER 0x%x %ld %ld", msg, static_cast<long>(p1), static_cast<long>(p2)));
    return 0;
}
int STDMETHODCALLTYPE ScriptedDriver::DrvSendFlatbed(WORD msg, LONG p1, LONG p2) {
    Lock l(&m_cs);
    Add(Format("FLATBED 0x%x %ld %ld", msg, static_cast<long>(p1), static_cast<long>(p2)));
    return 0;
}

int STDMETHODCALLTYPE ScriptedDriver::DrvSend(WORD msg, LONG p1, LONG p2) {
    Hook hook;
    {
        // The hook is copied under the lock, so it can be replaced through OnMessage while the
        // copy is still running.
        Lock l(&m_cs);
        auto h = m_hooks.find(msg);
        if (h != m_hooks.end()) hook = h->second;
    }
    // A hook may show a window or script the driver: it runs unlocked.
    if (hook) {
        {
            // A hooked message is recorded in the raw form even when Answer has a readable one. It
            // skips scripted failures and stored values, and Writes does not list it.
            Lock l(&m_cs);
            Add(Format("DRV 0x%x %ld 0x%lx", msg, static_cast<long>(p1), static_cast<unsigned long>(p2)));
        }
        return hook(p1, p2);
    }
    Lock l(&m_cs);
    return Answer(msg, p1, p2);
}

// The caller must hold the lock. The first switch only builds the record line; the second does the
// work. A message that is made to fail is thus still recorded but changes no value.
int ScriptedDriver::Answer(WORD msg, LONG p1, LONG p2) {
    const WORD tag = TagOf(p1);
    const int index = IndexOf(p1);
    std::string line;
    switch (msg) {
    case PIX_TAG_GET_LONG: line = Format("GET_LONG %u", tag); break;
    case PIX_TAG_GET_RATIONAL: line = Format("GET_RATIONAL %u", tag); break;
    // Here the high word is the size of the caller's buffer, so it is taken as unsigned and not
    // from the signed index.
    case PIX_TAG_GET_ASCII: line = Format("GET_ASCII %u 0x%x", tag, static_cast<unsigned>(p1) >> 16); break;
    case PIX_TAG_SET_LONG: line = Format("SET_LONG %u=%ld", tag, static_cast<long>(p2)); break;
    case PIX_TAG_SET_RATIONAL: {
        const Rational* r = Ptr<Rational>(p2);
        line = r ? Format("SET_RATIONAL %u=%d/%d", tag, r->numerator, r->denominator) : Format("SET_RATIONAL %u", tag);
        break;
    }
    case PIX_TAG_SET_ASCII: line = Format("SET_ASCII %u=%s", tag, p2 ? Ptr<const char>(p2) : "(null)"); break;
    case PIX_TAG_SET_DEFAULT: line = "SET_DEFAULT"; break;
    case PIX_TAG_SAVE_VALUE: line = "SAVE_VALUE"; break;
    case PIX_TAG_FLUSH_VALUE: line = "FLUSH_VALUE"; break;
    case PIX_TAG_RESTORE_VALUE: line = "RESTORE_VALUE"; break;
    case PIX_CHOICE_GET_COUNT: line = Format("CHOICE_COUNT %u", tag); break;
    case PIX_CHOICE_GET_LONG: line = Format("CHOICE_LONG %u[%d]", tag, index); break;
    case PIX_CHOICE_GET_RATIONAL: line = Format("CHOICE_RATIONAL %u[%d]", tag, index); break;
    case PIX_CHOICE_GET_ASCII: line = Format("CHOICE_ASCII %u[%d]", tag, index); break;
    case PIX_CHOICE_GET_ASCII_LEN: line = Format("CHOICE_ASCII_LEN %u[%d]", tag, index); break;
    // --- user preferences (More/preferences tests) ---
    case PIX_TAG_SAVE_FILE: line = "SAVE_FILE " + std::string(p1 ? Ptr<const char>(p1) : "(null)"); break;
    case PIX_TAG_RESTORE_FILE: line = "RESTORE_FILE " + std::string(p1 ? Ptr<const char>(p1) : "(null)"); break;
    case PIX_DRV_GET_STRING: line = Format("GET_STRING %ld", static_cast<long>(p1)); break;
    // --- end user preferences ---
    default:
        line = Format("DRV 0x%x %ld 0x%lx", msg, static_cast<long>(p1), static_cast<unsigned long>(p2));
        break;
    }
    Add(line);
    // The exact tag wins over the wildcard: with failures a for tag 5 and b for kAnyTag, tag 5
    // returns a and tag 6 returns b. A scripted 0 also returns here, reporting success without
    // doing anything. For the file messages p1 is an address, so the tag is just its low bits and
    // kAnyTag is the usable key.
    for (WORD key : {tag, kAnyTag}) {
        auto f = m_failures.find({msg, key});
        if (f != m_failures.end()) return f->second;
    }

    switch (msg) {
    case PIX_TAG_GET_LONG:
        if (LONG* out = Ptr<LONG>(p2)) {
            auto it = m_values.longs.find(tag);
            *out = it == m_values.longs.end() ? 0 : it->second;
        }
        return 0;
    case PIX_TAG_GET_RATIONAL:
        if (Rational* out = Ptr<Rational>(p2)) {
            auto it = m_values.rationals.find(tag);
            // An unset tag reports success and leaves the caller's value untouched.
            if (it != m_values.rationals.end()) *out = it->second;
        }
        return 0;
    case PIX_TAG_GET_ASCII:
        if (char* out = Ptr<char>(p2)) {
            const size_t room = static_cast<DWORD>(p1) >> 16;
            auto it = m_values.asciis.find(tag);
            const std::string text = it == m_values.asciis.end() ? std::string() : it->second;
            // Copies what fits and terminates it: with room 4, "ABCDEF" gives n = 3 and "ABC".
            // With room 0 nothing is written, which also keeps room - 1 from wrapping.
            if (room > 0) {
                const size_t n = text.size() < room ? text.size() : room - 1;
                std::memcpy(out, text.data(), n);
                out[n] = '\0';
            }
        }
        return 0;
    case PIX_TAG_SET_LONG: m_values.longs[tag] = p2; return 0;
    case PIX_TAG_SET_RATIONAL:
        // A null pointer leaves the stored value alone and still reports success.
        if (const Rational* r = Ptr<Rational>(p2)) m_values.rationals[tag] = *r;
        return 0;
    case PIX_TAG_SET_ASCII:
        if (p2) m_values.asciis[tag] = Ptr<const char>(p2);
        return 0;
    case PIX_TAG_SET_DEFAULT:
        // Defaults are laid over the current values; a tag without a default keeps what it had.
        for (const auto& [t, v] : m_defaults.longs) m_values.longs[t] = v;
        for (const auto& [t, v] : m_defaults.rationals) m_values.rationals[t] = v;
        for (const auto& [t, v] : m_defaults.asciis) m_values.asciis[t] = v;
        return 0;
    // Snapshots form a stack of full copies, so saves can nest. Flush drops the newest and keeps
    // the current values; restore brings the newest back and drops it. On an empty stack both do
    // nothing and return 0.
    case PIX_TAG_SAVE_VALUE: m_snapshots.push_back(m_values); return 0;
    case PIX_TAG_FLUSH_VALUE:
        if (!m_snapshots.empty()) m_snapshots.pop_back();
        return 0;
    case PIX_TAG_RESTORE_VALUE:
        if (!m_snapshots.empty()) {
            m_values = m_snapshots.back();
            m_snapshots.pop_back();
        }
        return 0;
    case PIX_CHOICE_GET_COUNT:
        if (DWORD* out = Ptr<DWORD>(p2)) {
            size_t n = 0;
            // The first list found for the tag decides, in the order long, rational, text. An
            // empty long list still counts as found and gives 0.
            if (auto c = m_choices.find(tag); c != m_choices.end()) n = c->second.size();
            else if (auto r = m_rationalChoices.find(tag); r != m_rationalChoices.end()) n = r->second.size();
            else if (auto a = m_asciiChoices.find(tag); a != m_asciiChoices.end()) n = a->second.size();
            *out = static_cast<DWORD>(n);
        }
        return 0;
    case PIX_CHOICE_GET_LONG: {
        LONG* out = Ptr<LONG>(p2);
        if (!out) return kBadArgument;
        // Index -1 asks for the minimum and any other negative index for the maximum. With a range
        // of 50 to 600, -1 gives 50 and -2 gives 600.
        if (index < 0) {
            auto r = m_ranges.find(tag);
            if (r == m_ranges.end()) return kNotSupported;
            *out = index == -1 ? r->second.first : r->second.second;
            return 0;
        }
        auto c = m_choices.find(tag);
        if (c == m_choices.end() || static_cast<size_t>(index) >= c->second.size()) return kBadArgument;
        *out = c->second[index];
        return 0;
    }
    case PIX_CHOICE_GET_RATIONAL: {
        Rational* out = Ptr<Rational>(p2);
        auto c = m_rationalChoices.find(tag);
        if (!out || index < 0 || c == m_rationalChoices.end() || static_cast<size_t>(index) >= c->second.size())
            return kBadArgument;
        *out = c->second[index];
        return 0;
    }
    case PIX_CHOICE_GET_ASCII_LEN: {
        LONG* out = Ptr<LONG>(p2);
        if (!out) return kBadArgument;
        // A scripted length is looked up before the index is checked, so it can answer for an
        // entry that is not in the list. On a nonzero rc the output is left unwritten.
        if (auto s = m_asciiLengths.find({tag, index}); s != m_asciiLengths.end()) {
            if (s->second.second != 0) return s->second.second;
            *out = s->second.first;
            return 0;
        }
        // The real length leaves out the terminator: "Auto" gives 4, and the caller needs 5 bytes.
        auto c = m_asciiChoices.find(tag);
        if (c == m_asciiChoices.end() || index < 0 || static_cast<size_t>(index) >= c->second.size())
            return kBadArgument;
        *out = static_cast<LONG>(c->second[index].size());
        return 0;
    }
    case PIX_CHOICE_GET_ASCII: {
        char* out = Ptr<char>(p2);
        auto c = m_asciiChoices.find(tag);
        if (!out || c == m_asciiChoices.end() || index < 0 || static_cast<size_t>(index) >= c->second.size())
            return kBadArgument;
        // The message carries no buffer size, so the caller must provide room for the whole text
        // and its terminator. A length scripted with SetAsciiLength does not alter what is copied.
        std::strcpy(out, c->second[index].c_str());
        return 0;
    }
    // --- user preferences (More/preferences tests) ---
    case PIX_TAG_SAVE_FILE:
    case PIX_TAG_RESTORE_FILE:
        return p1 && p2 ? IniFile(msg == PIX_TAG_SAVE_FILE, Ptr<const char>(p1), Ptr<const char>(p2)) : kBadArgument;
    case PIX_DRV_GET_STRING: {
        // For this message p1 is the number of the string as a whole, not a tag and an index.
        auto it = m_driverStrings.find(p1);
        if (it == m_driverStrings.end() || !p2) return kNotSupported;
        // The driver fills its 128 bytes; a text of 128 or more has no terminator there.
        char* out = Ptr<char>(p2);
        std::memset(out, 0, kDriverStringBytes);
        std::memcpy(out, it->second.data(), std::min<size_t>(it->second.size(), kDriverStringBytes));
        return 0;
    }
    // --- end user preferences ---
    default: return 0;
    }
}

// --- user preferences (More/preferences tests) ---
void ScriptedDriver::SetDriverString(LONG number, const std::string& text) {
    Lock l(&m_cs);
    m_driverStrings[number] = text;
}

// The core writes a preference as the keys of its section: here each long,
// rational and text tag as "<tag>" = "<value>", "<n>/<d>" or the text.
int ScriptedDriver::IniFile(bool save, const char* section, const char* path) {
    // Called from Answer with the lock held. Keys already in the section for tags without a value
    // here stay there. If a tag has values of several types, they share one key and the last
    // written remains: text over rational over long.
    if (save) {
        for (const auto& [tag, v] : m_values.longs)
            WritePrivateProfileStringA(section, Format("%u", tag).c_str(), Format("%ld", static_cast<long>(v)).c_str(), path);
        for (const auto& [tag, v] : m_values.rationals)
            WritePrivateProfileStringA(section, Format("%u", tag).c_str(), Format("%d/%d", v.numerator, v.denominator).c_str(), path);
        // The leading T marks a text, so that the text "300" or "1/2" is not read back as a
        // number.
        for (const auto& [tag, v] : m_values.asciis)
            WritePrivateProfileStringA(section, Format("%u", tag).c_str(), ("T" + v).c_str(), path);
        return 0;
    }
    // The section arrives as "key=value" strings one after another, ending with an empty one. A
    // missing section gives an empty list, and the values stay unchanged.
    char keys[32768] = {};
    GetPrivateProfileSectionA(section, keys, sizeof keys, path);
    for (const char* at = keys; *at; at += std::strlen(at) + 1) {
        const std::string entry(at);
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        const WORD tag = static_cast<WORD>(std::atoi(entry.substr(0, eq).c_str()));
        const std::string value = entry.substr(eq + 1);
        // The T test must come first, since a text may itself contain a slash: "Ta/b" is the text
        // "a/b", "1/2" a rational and "300" a long. Restored values are merged into the current
        // ones.
        if (!value.empty() && value[0] == 'T') m_values.asciis[tag] = value.substr(1);
        else if (value.find('/') != std::string::npos)
            m_values.rationals[tag] = {std::atoi(value.c_str()), std::atoi(value.c_str() + value.find('/') + 1)};
        else m_values.longs[tag] = std::atol(value.c_str());
    }
    return 0;
}
// --- end user preferences ---

const char* STDMETHODCALLTYPE ScriptedDriver::GetDriverProfileName(char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return buffer;
}

// Reports the caller's default as the profile value, cut to the buffer size and terminated; a null
// default becomes an empty string.
int STDMETHODCALLTYPE ScriptedDriver::GetDriverProfileString(const char*, const char* def, char* buffer, int size) {
    if (buffer && size > 0) lstrcpynA(buffer, def ? def : "", size);
    return 0;
}

// Translates in place and logs the original text. Without a scripted translation the text is cut
// at the first '~', so "Size~Label" becomes "Size"; a text without '~' stays whole. The result is
// cut to fit size.
char* STDMETHODCALLTYPE ScriptedDriver::TranslateText(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    Lock l(&m_cs);
    const std::string text(buffer);
    m_translated.push_back(text);
    auto it = m_translations.find(text);
    const std::string shown = it != m_translations.end() ? it->second : text.substr(0, text.find('~'));
    lstrcpynA(buffer, shown.c_str(), size);
    return buffer;
}

// The pointer leads into the stored string and is used after the lock is released, so it holds
// only until SetInformationString changes that entry.
const char* STDMETHODCALLTYPE ScriptedDriver::GetInformationString(int n) {
    Lock l(&m_cs);
    auto it = m_infoStrings.find(n);
    return it == m_infoStrings.end() ? "" : it->second.c_str();
}

LONG STDMETHODCALLTYPE ScriptedDriver::GetInformationLong(int n) {
    Lock l(&m_cs);
    auto it = m_infoLongs.find(n);
    return it == m_infoLongs.end() ? 0 : it->second;
}

}  // namespace orvtest
