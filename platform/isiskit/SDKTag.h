// The kit's tag classes: one object per ISIS tag the driver knows. The kit's
// tag store answers the tag and choice messages through these operations.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDKChoice.h"
#include "SettingsText.h"
#include "orv/IsisTags.h"

namespace orv::kit {

class SDKDriverBaseC;

class SDKTagBaseC {
public:
    // Registers the tag in the driver's tag list (number filled in later).
    SDKTagBaseC(SDKDriverBaseC* driver, const char* name);
    virtual ~SDKTagBaseC();
    SDKTagBaseC(const SDKTagBaseC&) = delete;
    SDKTagBaseC& operator=(const SDKTagBaseC&) = delete;

    virtual uint16_t TagNumber() { return 0; }  // 0: reached by name only
    virtual uint32_t TagId() { return TagNumber(); }
    virtual isis::TagType Type() const = 0;
    virtual BOOL IsSavedToFile() { return TagNumber() != 0; }
    virtual BOOL TakesScanValues() { return TRUE; }
    virtual BOOL IsEnabled() { return TRUE; }
    // The kit's rule: a disabled tag is shown read-only.
    virtual BOOL IsLocked() { return !IsEnabled(); }

    // The guarded choice list (a new object the caller owns): the class's own
    // list while the tag is enabled or the driver's all-tags-enabled flag is
    // set, else the one-value list of the disabled value.
    virtual SDKChoiceC* GetChoices();
    // The class's own list, whatever the enable state.
    virtual SDKChoiceC* GetChoiceList() = 0;
    virtual SDKChoiceC* GetDisabledChoices();

    // Message-level (guarded) reads and writes; element i of the value set
    // that the current index tag values select.
    virtual int32_t GetLong(int i) { return GuardedGetLong(i); }
    virtual void SetLong(int i, int32_t value) { GuardedSetLong(i, value); }
    virtual int32_t GetDefaultLong();
    virtual void SetLongValue(int i, int32_t value);
    virtual int32_t GetLongValue(int i);
    virtual std::string GetAscii() { return GuardedGetAscii(); }
    virtual void SetAscii(const char* text) { GuardedSetAscii(text); }
    virtual std::string GetDisabledAscii() { return std::string(); }
    virtual void SetAsciiValue(const char* text);
    virtual std::string GetAsciiValue();
    virtual Rational GetRational(int i) { return GuardedGetRational(i); }
    virtual void SetRational(int i, int32_t numerator, int32_t denominator) {
        GuardedSetRational(i, ReduceRational(numerator, denominator));
    }
    virtual void SetRationalValue(int i, Rational value);
    virtual Rational GetRationalValue(int i);
    virtual Rational GetDefaultRational();
    virtual std::string GetDefaultAscii();
    virtual void SetToDefault();

    virtual const char* GetName() { return m_name.c_str(); }
    // The key a settings file holds the tag's value under (before the index suffix).
    virtual std::string SettingsKey() { return GetName(); }
    // Display text of choice i, translated; valid until the next call for any tag.
    virtual const char* GetChoiceText(int i);
    virtual uint32_t GetTwainInfo() { return 0; }
    virtual void SaveValue();
    virtual void FlushValue();
    virtual void RestoreValue();
    // The running batch starts from a copy of the settings.
    void CopySettingsToBatch();
    // Names of the tags whose values select the value set; returns the count.
    virtual int GetIndexTags(const char* const** names) {
        *names = nullptr;
        return 0;
    }
    virtual int32_t GetDisabledValue() { return 0; }

    // Element count of the current value set.
    virtual int GetLength();
    virtual void SetLength(int count);
    // Elements of the default value; a text's bytes with its terminator, as
    // GetLength counts the current text.
    virtual int GetDefaultLength();
    // The most elements one value of the tag holds: a range's elements per
    // value (array tags), else 1. Lengths from outside are held to it.
    virtual int ElementsPerValue();

    // Called by the kit once it has answered a message that addresses the tag.
    virtual void Addressed() {}

    // The name the tag was made with (GetName may add to it).
    const char* BaseName() const { return m_name.c_str(); }
    SDKDriverBaseC* Driver() const { return m_pKitDriver; }
    uint32_t m_dwChoiceFlags = 0;

protected:
    bool IsActive();  // enabled, or every tag enabled for a save, restore or reset
    // What the value table holds for element i of the current set, or the
    // fallback: for choice lists whose default is the current raw value (a
    // default read through GetLongValue would ask for the default again).
    int32_t StoredLong(int i, int32_t fallback);
    std::string StoredAscii(const std::string& fallback);
    int32_t GuardedGetLong(int i);
    void GuardedSetLong(int i, int32_t value);
    std::string GuardedGetAscii();
    void GuardedSetAscii(const char* text);
    Rational GuardedGetRational(int i);
    void GuardedSetRational(int i, Rational value);

    SDKDriverBaseC* m_pKitDriver;
    std::string m_name;

private:
    struct Value {
        std::vector<int32_t> longs;
        std::vector<Rational> rats;
        std::string text;
        bool hasText = false;
    };
    using ValueTable = std::map<std::vector<int32_t>, Value>;

    std::vector<int32_t> CurrentKey();
    ValueTable& ActiveTable();
    Value* Find(const std::vector<int32_t>& key);               // under the store lock
    const Value* FindForRead(const std::vector<int32_t>& key);  // under the store lock
    Value NewValue();                                           // the defaults
    Value& Place(const std::vector<int32_t>& key, Value&& fresh);  // under the store lock
    // Element i of the current entry, or the default; and its write.
    template <typename T>
    T ReadElement(int i, std::vector<T> Value::*elements, T (SDKTagBaseC::*defaultValue)());
    template <typename T>
    void WriteElement(int i, const T& value, std::vector<T> Value::*elements, T (SDKTagBaseC::*defaultValue)());

    friend class SDKDriverBaseC;
    ValueTable m_values[2];                  // 0: settings, 1: the running batch
    // Saved settings, newest last: PIX_TAG_SAVE_VALUE pushes, FLUSH drops the
    // newest (keeping the values), RESTORE puts the newest back. They nest: a
    // dialog's transaction may hold a save and restore of its own.
    std::vector<ValueTable> m_snapshots;
};

// Long tags: one or more signed 32-bit values.
class SDKTagLongC : public SDKTagBaseC {
public:
    using SDKTagBaseC::SDKTagBaseC;
    isis::TagType Type() const override { return isis::kTagTypeLong; }
    SDKChoiceC* GetChoiceList() override;
};

// Rational tags: {numerator, denominator} pairs, reduced.
class SDKTagRatC : public SDKTagBaseC {
public:
    using SDKTagBaseC::SDKTagBaseC;
    isis::TagType Type() const override { return isis::kTagTypeRational; }
    SDKChoiceC* GetChoiceList() override;
};

// Text tags: one zero-terminated string.
class SDKTagAsciiC : public SDKTagBaseC {
public:
    using SDKTagBaseC::SDKTagBaseC;
    isis::TagType Type() const override { return isis::kTagTypeAscii; }
    SDKChoiceC* GetChoiceList() override;
};

}  // namespace orv::kit
