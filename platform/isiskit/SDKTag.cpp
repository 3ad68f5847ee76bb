/*
 * Stores and serves the values of ISIS tags in two tables, the settings and the running batch,
 * each keyed by the current values of the tag's index tags. Message-level calls such as GetLong
 * enter the Guarded methods, which drop writes to a disabled tag and answer reads with its
 * disabled value, and otherwise go on to the Value methods that work on the table. A read tries
 * the entry for the current key, then the all-zero key, then the default from the choice list.
 * Save, flush and restore work on a stack of copies of the settings table.
 */
#include "SDKTag.h"

#include <cstdio>

#include "KitRuntime.h"
#include "SDKDriverBaseC.h"

namespace orv::kit {

namespace {
// The driver's kit lock around one access to the value store; a tag without
// a driver has nobody to share it with.
class StoreLock {
public:
    explicit StoreLock(SDKDriverBaseC* driver) : m_cs(driver ? &driver->KitLock() : nullptr) {
        if (m_cs) EnterCriticalSection(m_cs);
    }
    ~StoreLock() {
        if (m_cs) LeaveCriticalSection(m_cs);
    }
    // A copy would leave the critical section a second time when it is destroyed.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};
}  // namespace

SDKTagBaseC::SDKTagBaseC(SDKDriverBaseC* driver, const char* name) : m_pKitDriver(driver), m_name(name ? name : "") {
    // The derived part does not exist yet at this point: TagNumber() would answer the base's 0 and
    // Type() is still pure virtual, so registration must not ask the tag about itself.
    if (m_pKitDriver) m_pKitDriver->RegisterTag(this);
}

SDKTagBaseC::~SDKTagBaseC() {
    // The pointer is used here once more, so a driver must outlive its tags.
    if (m_pKitDriver) m_pKitDriver->UnregisterTag(this);
}

// The driver's flag goes first, so that while it is set a disabled tag gives and takes its real
// stored value, not the disabled one.
bool SDKTagBaseC::IsActive() { return (m_pKitDriver && m_pKitDriver->m_bAllTagsEnabled) || IsEnabled(); }

SDKChoiceC* SDKTagBaseC::GetChoices() {
    if (IsActive()) return GetChoiceList();
    return GetDisabledChoices();
}

SDKChoiceC* SDKTagBaseC::GetDisabledChoices() {
    // A rational tag gets the long list too, since its disabled value is a whole number.
    if (Type() == isis::kTagTypeAscii) return new SDKChoiceOneAsciiC(GetDisabledAscii());
    return new SDKChoiceOneLongC(GetDisabledValue());
}

// The value set of a tag is chosen by the current values of its index tags.
std::vector<int32_t> SDKTagBaseC::CurrentKey() {
    std::vector<int32_t> key;
    const char* const* names = nullptr;
    const int count = GetIndexTags(&names);
    if (!m_pKitDriver) return key;
    for (int i = 0; i < count; ++i) {
        SDKTagBaseC* index = m_pKitDriver->FindTagByName(names[i]);
        // An unknown name still adds a 0, so each index tag keeps its position: with values 2 and
        // unknown the key is {2, 0}. The tag itself is left out because its GetLong would come
        // back here without end. GetLong is the guarded read, so a disabled index tag counts with
        // its disabled value.
        key.push_back(index && index != this ? index->GetLong(0) : 0);
    }
    return key;
}

SDKTagBaseC::ValueTable& SDKTagBaseC::ActiveTable() {
    return m_values[m_pKitDriver ? m_pKitDriver->ActiveValueSet() : 0];
}

// Under the store lock: the active set's entry for key, null when absent.
SDKTagBaseC::Value* SDKTagBaseC::Find(const std::vector<int32_t>& key) {
    ValueTable& table = ActiveTable();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// A new entry with the defaults; outside the store lock, since the defaults
// come from the class's choice list.
SDKTagBaseC::Value SDKTagBaseC::NewValue() {
    Value v;
    // Text stays unset (hasText false), which sends readers to GetDefaultAscii.
    if (Type() == isis::kTagTypeAscii) return v;
    const int n = GetDefaultLength() > 0 ? GetDefaultLength() : 1;
    if (Type() == isis::kTagTypeRational) v.rats.assign(n, GetDefaultRational());
    else if (Type() == isis::kTagTypeLong) v.longs.assign(n, GetDefaultLong());
    return v;
}

// Under the store lock: the entry for key, or while it was never written the
// entry of the index values 0 (a window reads the base window's settings
// until it gets its own), null when neither exists.
const SDKTagBaseC::Value* SDKTagBaseC::FindForRead(const std::vector<int32_t>& key) {
    if (const Value* v = Find(key)) return v;
    // The base of an empty key would be the same empty key, which was just looked up.
    if (key.empty()) return nullptr;
    return Find(std::vector<int32_t>(key.size(), 0));
}

// Under the store lock: the entry for key, made when absent from the base
// entry (see FindForRead), else from fresh.
SDKTagBaseC::Value& SDKTagBaseC::Place(const std::vector<int32_t>& key, Value&& fresh) {
    ValueTable& table = ActiveTable();
    auto it = table.find(key);
    // The reference points into the map and stays good while other entries are added, but not
    // after SetToDefault or RestoreValue, so it must not be kept beyond the lock.
    if (it != table.end()) return it->second;
    // The key is known to be absent here, so this can only find the base entry. It is copied:
    // after the first write to {3}, later changes to {0} no longer show in {3}.
    if (const Value* base = FindForRead(key)) fresh = *base;
    return table.emplace(key, std::move(fresh)).first->second;
}

int32_t SDKTagBaseC::StoredLong(int i, int32_t fallback) {
    const std::vector<int32_t> key = CurrentKey();
    StoreLock hold(m_pKitDriver);
    const Value* v = FindForRead(key);
    if (v && i >= 0 && static_cast<size_t>(i) < v->longs.size()) return v->longs[i];
    return fallback;
}

std::string SDKTagBaseC::StoredAscii(const std::string& fallback) {
    const std::vector<int32_t> key = CurrentKey();
    StoreLock hold(m_pKitDriver);
    const Value* v = FindForRead(key);
    // The flag, not emptiness, tells whether a text was written, so a stored empty text wins over
    // the fallback.
    return v && v->hasText ? v->text : fallback;
}

int SDKTagBaseC::GetDefaultLength() {
    return Type() == isis::kTagTypeAscii ? static_cast<int>(GetDefaultAscii().size()) + 1 : 1;
}

int SDKTagBaseC::ElementsPerValue() {
    // The class's own list is asked, not GetChoices, so disabling an array tag does not shrink it
    // to one element.
    std::unique_ptr<SDKChoiceC> choices(GetChoiceList());
    return choices && choices->IsRange() && choices->m_elements > 1 ? choices->m_elements : 1;
}

int32_t SDKTagBaseC::GetDefaultLong() {
    std::unique_ptr<SDKChoiceC> choices(GetChoiceList());
    return choices ? choices->DefaultLong() : 0;
}

Rational SDKTagBaseC::GetDefaultRational() {
    std::unique_ptr<SDKChoiceC> choices(GetChoiceList());
    return choices ? choices->DefaultRational() : Rational{0, 1};
}

std::string SDKTagBaseC::GetDefaultAscii() {
    std::unique_ptr<SDKChoiceC> choices(GetChoiceList());
    return choices ? choices->DefaultAscii() : std::string();
}

// The value store is shared with the core's device-change thread: entries are
// read and written under the store lock, while the index tags' values and the
// defaults (the class's choice list) are fetched outside it.
template <typename T>
T SDKTagBaseC::ReadElement(int i, std::vector<T> Value::*elements, T (SDKTagBaseC::*defaultValue)()) {
    const std::vector<int32_t> key = CurrentKey();
    {
        // The inner block ends the lock before the default is fetched below.
        StoreLock hold(m_pKitDriver);
        const Value* v = FindForRead(key);
        if (v && i >= 0 && static_cast<size_t>(i) < (v->*elements).size()) return (v->*elements)[i];
    }
    return (this->*defaultValue)();
}

template <typename T>
void SDKTagBaseC::WriteElement(int i, const T& value, std::vector<T> Value::*elements,
                               T (SDKTagBaseC::*defaultValue)()) {
    const std::vector<int32_t> key = CurrentKey();
    {
        StoreLock hold(m_pKitDriver);
        // Find, not FindForRead: a first write for this key must not land in the base entry that
        // other keys read.
        Value* v = Find(key);
        // Only the upper bound is tested; SetLongValue and SetRationalValue turn negative indexes
        // away before calling.
        if (v && static_cast<size_t>(i) < (v->*elements).size()) {
            (v->*elements)[i] = value;
            return;
        }
    }
    // A value grows only as far as the tag holds elements (an array tag's
    // range): a one-element tag written at index 5 stays one element.
    const bool grows = i < ElementsPerValue();
    Value fresh = NewValue();
    const T fill = (this->*defaultValue)();
    // The lock was free while the defaults were built, so another thread may have added or resized
    // the entry; Place looks it up again and the size is tested anew.
    StoreLock hold(m_pKitDriver);
    std::vector<T>& stored = Place(key, std::move(fresh)).*elements;
    if (static_cast<size_t>(i) >= stored.size()) {
        if (!grows) return;
        // Elements skipped over get the default: writing index 3 of a one-element value gives four
        // elements, with 1 and 2 at the default.
        stored.resize(i + 1, fill);
    }
    stored[i] = value;
}

int32_t SDKTagBaseC::GetLongValue(int i) {
    if (Type() == isis::kTagTypeRational) {
        const Rational r = GetRationalValue(i);
        // The quotient is cut toward zero, so 7/2 reads as 3; a zero denominator reads as 0.
        return r.denominator ? r.numerator / r.denominator : 0;
    }
    return ReadElement(i, &Value::longs, &SDKTagBaseC::GetDefaultLong);
}

void SDKTagBaseC::SetLongValue(int i, int32_t value) {
    if (i < 0) return;
    if (Type() == isis::kTagTypeRational) {
        SetRationalValue(i, {value, 1});
        return;
    }
    WriteElement(i, value, &Value::longs, &SDKTagBaseC::GetDefaultLong);
}

Rational SDKTagBaseC::GetRationalValue(int i) {
    if (Type() != isis::kTagTypeRational) return {1, 1};
    return ReadElement(i, &Value::rats, &SDKTagBaseC::GetDefaultRational);
}

void SDKTagBaseC::SetRationalValue(int i, Rational value) {
    if (Type() != isis::kTagTypeRational || i < 0) return;
    WriteElement(i, ReduceRational(value.numerator, value.denominator), &Value::rats,
                 &SDKTagBaseC::GetDefaultRational);
}

std::string SDKTagBaseC::GetAsciiValue() {
    const std::vector<int32_t> key = CurrentKey();
    {
        StoreLock hold(m_pKitDriver);
        const Value* v = FindForRead(key);
        if (v && v->hasText) return v->text;
    }
    return GetDefaultAscii();
}

void SDKTagBaseC::SetAsciiValue(const char* text) {
    const std::vector<int32_t> key = CurrentKey();
    Value fresh = NewValue();
    StoreLock hold(m_pKitDriver);
    Value& v = Place(key, std::move(fresh));
    // Null is stored as an empty text, and this counts as written, so the default no longer shows.
    v.text = text ? text : "";
    v.hasText = true;
}

int32_t SDKTagBaseC::GuardedGetLong(int i) {
    if (!IsActive()) return GetDisabledValue();
    const int32_t raw = GetLongValue(i);
    std::unique_ptr<SDKChoiceC> choices(GetChoices());
    // Only the answer is fitted to the choices. The store keeps the raw value, which can show
    // again when the choices change.
    return choices ? choices->NormaliseLong(raw) : raw;
}

void SDKTagBaseC::GuardedSetLong(int i, int32_t value) {
    if (!IsActive()) return;
    // The value is stored without a look at the choices; GuardedGetLong applies them on reading.
    SetLongValue(i, value);
}

Rational SDKTagBaseC::GuardedGetRational(int i) {
    if (!IsActive()) return {GetDisabledValue(), 1};
    const Rational raw = GetRationalValue(i);
    std::unique_ptr<SDKChoiceC> choices(GetChoices());
    return choices ? choices->NormaliseRational(raw) : raw;
}

void SDKTagBaseC::GuardedSetRational(int i, Rational value) {
    if (!IsActive()) return;
    SetRationalValue(i, value);
}

std::string SDKTagBaseC::GuardedGetAscii() {
    if (!IsActive()) return GetDisabledAscii();
    const std::string raw = GetAsciiValue();
    std::unique_ptr<SDKChoiceC> choices(GetChoices());
    return choices ? choices->NormaliseAscii(raw) : raw;
}

void SDKTagBaseC::GuardedSetAscii(const char* text) {
    if (!IsActive()) return;
    SetAsciiValue(text);
}

void SDKTagBaseC::SetToDefault() {
    StoreLock hold(m_pKitDriver);
    // Drops the entries of all index combinations in the active set, not just the current one. No
    // default is written; later reads work it out afresh.
    ActiveTable().clear();
}

int SDKTagBaseC::GetLength() {
    if (Type() == isis::kTagTypeAscii) return static_cast<int>(GetAscii().size()) + 1;
    const std::vector<int32_t> key = CurrentKey();
    {
        StoreLock hold(m_pKitDriver);
        if (const Value* v = FindForRead(key))
            return static_cast<int>(Type() == isis::kTagTypeRational ? v->rats.size() : v->longs.size());
    }
    return GetDefaultLength();
}

void SDKTagBaseC::SetLength(int count) {
    // A count of 0 is accepted and leaves an empty value, whose elements then read as the default.
    if (count < 0 || Type() == isis::kTagTypeAscii) return;
    const std::vector<int32_t> key = CurrentKey();
    Value fresh = NewValue();
    const bool rational = Type() == isis::kTagTypeRational;
    // Both fills are fetched before the lock, as they build a choice list. Growing from 2 to 4
    // elements adds two of them; shrinking cuts the tail.
    const Rational rationalFill = rational ? GetDefaultRational() : Rational{0, 1};
    const int32_t longFill = rational ? 0 : GetDefaultLong();
    StoreLock hold(m_pKitDriver);
    Value& v = Place(key, std::move(fresh));
    if (rational) v.rats.resize(count, rationalFill);
    else v.longs.resize(count, longFill);
}

const char* SDKTagBaseC::GetChoiceText(int i) {
    static std::string text;  // valid until the next call, for any tag
    std::unique_ptr<SDKChoiceC> choices(GetChoices());
    text.clear();
    // No list or a negative index gives an empty text, never null.
    if (!choices || i < 0) return text.c_str();
    if (choices->IsText()) {
        choices->GetAscii(static_cast<uint16_t>(i), &text);
    } else if (Type() == isis::kTagTypeRational) {
        Rational r;
        if (choices->GetRational(static_cast<uint16_t>(i), &r)) {
            // Two 32-bit numbers with signs, the slash and the terminator take at most 24 bytes.
            char buf[32];
            // Whole numbers drop the denominator: 3/1 shows as "3", 3/2 as "3/2".
            if (r.denominator == 1) std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(r.numerator));
            else std::snprintf(buf, sizeof buf, "%ld/%ld", static_cast<long>(r.numerator), static_cast<long>(r.denominator));
            text = buf;
        }
    } else {
        int32_t v;
        if (choices->GetLong(static_cast<uint16_t>(i), &v)) text = std::to_string(v);
    }
    text = KitTranslate(text.c_str());
    return text.c_str();
}

void SDKTagBaseC::SaveValue() {
    StoreLock hold(m_pKitDriver);
    // Copies the settings with all their index combinations, even while the batch set is the
    // active one.
    m_snapshots.push_back(m_values[0]);
}

void SDKTagBaseC::FlushValue() {
    StoreLock hold(m_pKitDriver);
    if (!m_snapshots.empty()) m_snapshots.pop_back();
}

void SDKTagBaseC::RestoreValue() {
    StoreLock hold(m_pKitDriver);
    // A restore without a matching save leaves the settings as they are.
    if (m_snapshots.empty()) return;
    m_values[0] = std::move(m_snapshots.back());
    m_snapshots.pop_back();
}

void SDKTagBaseC::CopySettingsToBatch() {
    StoreLock hold(m_pKitDriver);
    // Replaces the whole batch table, so values written to an earlier batch are gone; later
    // changes to either set do not reach the other.
    m_values[1] = m_values[0];
}

SDKChoiceC* SDKTagLongC::GetChoiceList() { return new SDKChoiceAnyLongC(0); }

SDKChoiceC* SDKTagRatC::GetChoiceList() {
    // 0x7FFFFFFF is the largest int32_t, as high as a numerator can go.
    return new SDKChoiceRangeC(Rational{0, 1}, Rational{0x7FFFFFFF, 1}, Rational{1, 1}, Rational{0, 1});
}

SDKChoiceC* SDKTagAsciiC::GetChoiceList() { return new SDKChoiceAnyAsciiC(""); }

}  // namespace orv::kit
