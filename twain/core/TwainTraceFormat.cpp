/*
 * Renders a TWAIN call as lines of text: the operation before it runs, the contents of its data
 * structure and the return code afterwards. TraceAfterLines hands the call to DataLines, which
 * picks a printer by data argument type; the printers append to one shared list and format typed
 * items through FormatItem. Structures are copied out of the byte span after a size check, so
 * short data gives fewer lines rather than a read past its end. Memory behind handles and pointers
 * is reached through TraceMemory, and a lock that yielded bytes is released again. The wide-text
 * converter is shared state for all formatting.
 */
#include "TwainTraceFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "TwainNames.h"
#include "TwainValue.h"

namespace orv::twain {

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::span<const uint8_t>;

// TraceDataSize reports this same length and the DAT_FILESYSTEM case requires it, so the two must
// stay equal or the lines disappear.
constexpr size_t kFileSystemPrinted = offsetof(TW_FILESYSTEM, Reserved);  // the reserved tail is not read
constexpr size_t kEventMsgBytes = 16;  // hwnd, message, wParam, lParam of the application's MSG

// Declared apart from its definition because the attribute is not accepted on a definition; it
// makes the compiler check the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up the argument list it is given, so it runs on a copy and leaves
    // args for the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // For "%d" and 42, n is 2: the string gets two characters and the second pass is told 3 bytes,
    // its zero landing on the string's own terminator. An encoding error makes n negative and
    // gives an empty string.
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

template <class T>
bool Get(Bytes bytes, T& out, size_t offset = 0) {
    // The offset is compared first because the unsigned subtraction would wrap for a span shorter
    // than it. With 10 bytes, an offset of 8 and a 4-byte T, the 2 bytes left are too few and out
    // stays untouched. T must be trivially copyable; the source may be unaligned.
    if (bytes.size() < offset || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// A text field up to its zero, never past the field.
std::string Field(const char* text, size_t fieldBytes) { return std::string(text, strnlen(text, fieldBytes)); }

const char* Bool(uint32_t value) { return value ? "TRUE" : "FALSE"; }

// Ends at a zero or after count units, so an unterminated field is fine. Each 16-bit unit from
// 0x80 up becomes one '?', which makes a surrogate pair two of them.
std::string AsciiOnly(const uint16_t* text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && text[i]; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Never null: it starts as AsciiOnly and SetWideToAnsi puts that back for a null argument, so
// FormatItem calls it without a test. It is a plain pointer without a lock, so set it before
// several threads format.
WideToAnsiFn g_wideToAnsi = AsciiOnly;

std::string Language(uint16_t language) {
    // Sign-extended for the lookup, so 0xffff is searched as -1; Name16 would search for 65535.
    // The fallback prints the unsigned value.
    const char* name = FindName(LanguageNames(), static_cast<int16_t>(language));
    return name ? name : Format("%#04x", language);
}

// --- Capability containers -------------------------------------------------

void ItemList(Lines& out, uint16_t cap, uint16_t itemType, Bytes block, size_t itemsAt, uint32_t count) {
    const size_t step = ContainerItemStep(itemType);
    // A type without an item size would divide by zero below, and a block shorter than its header
    // would make the subtraction wrap.
    if (step == 0 || block.size() < itemsAt) return;
    // Only the items that lie inside the block are printed.
    const size_t fit = (block.size() - itemsAt) / step;
    // A count of 1000 with 20 bytes of items and a step of 2 prints 10 lines, while the header
    // line from Container still shows 1000.
    const size_t n = std::min<size_t>(count, fit);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = itemsAt + i * step;
        out.push_back(Format("  ItemList%u: %s", static_cast<unsigned>(i),
                             FormatItem(cap, itemType, block.data() + at, block.size() - at).c_str()));
    }
}

void Container(Lines& out, uint16_t cap, uint16_t conType, uint16_t msg, Bytes block) {
    uint16_t itemType;
    // Each container layout begins with the item type, so it is read before the layout is known. A
    // block too short for it prints nothing.
    if (!Get(block, itemType)) return;
    const std::string type = Name16(ItemTypeNames(), itemType);
    switch (conType) {
    case TWON_ONEVALUE: {
        std::string value;
        uint32_t flags;
        // The answer to a support query is a mask of flags whatever item type the block states, so
        // it is read as 32 bits. With fewer than four bytes there, the item is formatted by its
        // type instead.
        if (msg == MSG_QUERYSUPPORT && Get(block, flags, kTwOneValueItem))
            value = QuerySupportNames(flags);
        else
            value = FormatItem(cap, itemType, block.data() + kTwOneValueItem, block.size() - kTwOneValueItem);
        out.push_back(Format("  ItemType: %s, Value: %s", type.c_str(), value.c_str()));
        break;
    }
    case TWON_RANGE: {
        // Requiring the whole structure once lets slot read any of the five fields without a check
        // of its own. Each field is four bytes wide, whatever the item type.
        if (block.size() < sizeof(TW_RANGE)) return;
        auto slot = [&](size_t offset) { return FormatItem(cap, itemType, block.data() + offset, 4); };
        out.push_back(Format("  ItemType: %s", type.c_str()));
        out.push_back(Format("  MinValue: %s, MaxValue: %s, StepSize: %s", slot(offsetof(TW_RANGE, MinValue)).c_str(),
                             slot(offsetof(TW_RANGE, MaxValue)).c_str(), slot(offsetof(TW_RANGE, StepSize)).c_str()));
        out.push_back(Format("  DefaultValue: %s, CurrentValue: %s", slot(offsetof(TW_RANGE, DefaultValue)).c_str(),
                             slot(offsetof(TW_RANGE, CurrentValue)).c_str()));
        break;
    }
    case TWON_ARRAY: {
        uint32_t count;
        // The count is printed as stored, unchecked; ItemList limits what is actually read.
        if (!Get(block, count, kTwArrayNumItems)) return;
        out.push_back(Format("  ItemType: %s, NumItems: %d", type.c_str(), static_cast<int>(count)));
        ItemList(out, cap, itemType, block, kTwArrayItems, count);
        break;
    }
    case TWON_ENUMERATION: {
        uint32_t count, current, deflt;
        // All three numbers must be readable before anything is printed, so the header line is
        // complete or absent. The indexes are shown as stored and not compared with the count.
        if (!Get(block, count, kTwEnumNumItems) || !Get(block, current, kTwEnumCurrentIndex) ||
            !Get(block, deflt, kTwEnumDefaultIndex))
            return;
        out.push_back(Format("  ItemType: %s, NumItems: %d, CurrentIndex: %d, DefaultIndex: %d", type.c_str(),
                             static_cast<int>(count), static_cast<int>(current), static_cast<int>(deflt)));
        ItemList(out, cap, itemType, block, kTwEnumItems, count);
        break;
    }
    default: break;
    }
}

void Capability(Lines& out, const TraceCall& call, TraceMemory& memory) {
    TW_CAPABILITY cap;
    if (!Get(call.data, cap)) return;
    out.push_back(Format("  Capability: %s, ConType: %s, hContainer: %#08x", Name16(CapabilityNames(), cap.Cap).c_str(),
                         Name16(ContainerTypeNames(), cap.ConType).c_str(), cap.hContainer));
    // Without a container the capability line stands alone, as when a source returned none.
    if (!cap.hContainer) return;
    Bytes block = memory.Lock(cap.hContainer);
    // An empty span counts as a failed lock, so there is nothing to unlock. Past this point
    // Container's early returns all come back here and reach Unlock, which is why it does no
    // unlocking itself.
    if (block.empty()) return;
    Container(out, cap.Cap, cap.ConType, call.msg, block);
    memory.Unlock(cap.hContainer);
}

// --- Other structures ------------------------------------------------------

void Identity(Lines& out, Bytes data, bool unknownIdentity) {
    TW_IDENTITY id;
    // One size check covers all the lines below, so an identity is printed whole or not at all.
    if (!Get(data, id)) return;
    out.push_back(Format("  Id: %#08x, ProtocolMajor: %d, ProtocolMinor: %d, SupportedGroups: %s", id.Id,
                         id.ProtocolMajor, id.ProtocolMinor, GroupNames(id.SupportedGroups).c_str()));
    out.push_back("  Manufacturer: \"" + Field(id.Manufacturer, sizeof id.Manufacturer) + "\"");
    out.push_back("  ProductFamily: \"" + Field(id.ProductFamily, sizeof id.ProductFamily) + "\"");
    out.push_back("  ProductName: \"" + Field(id.ProductName, sizeof id.ProductName) + "\"");
    out.push_back(Format("  Version: %d.%d, Language: %s, Country: %s, ", id.Version.MajorNum, id.Version.MinorNum,
                         Language(id.Version.Language).c_str(), Name16(CountryNames(), id.Version.Country).c_str()) +
                  "\"" + Field(id.Version.Info, sizeof id.Version.Info) + "\"");
    TW_TWUNKIDENTITY unknown;
    // The larger structure begins with the same identity fields, so both are copied from the start
    // of data. Data long enough for the identity alone still gets its lines, just without the
    // path.
    if (unknownIdentity && Get(data, unknown))
        out.push_back("  dsPath: " + Field(unknown.dsPath, sizeof unknown.dsPath));
}

void Event(Lines& out, Bytes data, TraceMemory& memory) {
    TW_EVENT event;
    if (!Get(data, event)) return;
    // Four 32-bit fields make exactly kEventMsgBytes. A field added here without raising that
    // constant makes Get fail and drops the message line.
    struct {
        uint32_t hwnd, message, wParam, lParam;
    } msg;
    // The message lies in the application's memory, not in data. When pEvent is null or the bytes
    // cannot be had, that line is left out and TWMessage is still printed.
    if (event.pEvent && Get(memory.At(event.pEvent, kEventMsgBytes), msg))
        out.push_back(Format("  hwnd: %#08x, message: %s, wParam: %#08x, lParam: %#08x", msg.hwnd,
                             Name32(WindowMessageNames(), msg.message).c_str(), msg.wParam, msg.lParam));
    out.push_back("  TWMessage: " + Name16(MessageNames(), event.TWMessage));
}

void DecodeFunction(Lines& out, const std::string& indent, const TW_DECODEFUNCTION& f) {
    out.push_back(indent + "StartIn: " + FormatFix32(f.StartIn) + ", BreakIn: " + FormatFix32(f.BreakIn) +
                  ", EndIn: " + FormatFix32(f.EndIn));
    out.push_back(indent + "StartOut: " + FormatFix32(f.StartOut) + ", BreakOut: " + FormatFix32(f.BreakOut) +
                  ", EndOut: " + FormatFix32(f.EndOut));
    out.push_back(indent + "Gamma: " + FormatFix32(f.Gamma) + ", SampleCount: " + FormatFix32(f.SampleCount));
}

void TransformStage(Lines& out, const char* name, const TW_TRANSFORMSTAGE& stage) {
    // A stage takes 16 lines: this heading, three Decode entries of one heading and three lines
    // each, and three Mix rows.
    out.push_back(std::string("  ") + name + ":");
    for (int i = 0; i < 3; ++i) {
        out.push_back(Format("    Decode[%d]: ", i));
        DecodeFunction(out, "      ", stage.Decode[i]);
    }
    for (int i = 0; i < 3; ++i)
        out.push_back(Format("    Mix[%d]: {", i) + FormatFix32(stage.Mix[i][0]) + ", " + FormatFix32(stage.Mix[i][1]) +
                      ", " + FormatFix32(stage.Mix[i][2]) + "}");
}

std::string CiePoint(const char* prefix, const TW_CIEPOINT& p) {
    return std::string(prefix) + "X: " + FormatFix32(p.X) + ", Y: " + FormatFix32(p.Y) + ", Z: " + FormatFix32(p.Z);
}

void CieColor(Lines& out, Bytes data) {
    TW_CIECOLOR c;
    if (!Get(data, c)) return;
    out.push_back(Format("  ColorSpace: %u, LowEndian: %d, DeviceDependent: %d, VersionNumber: %d", c.ColorSpace,
                         c.LowEndian, c.DeviceDependent, c.VersionNumber));
    // Two stages of 16 lines, with the header, four points and one sample, bring a full record to
    // 38 lines.
    TransformStage(out, "StageABC", c.StageABC);
    TransformStage(out, "StageLMN", c.StageLMN);
    out.push_back(CiePoint("  WhitePoint: ", c.WhitePoint));
    out.push_back(CiePoint("  BlackPoint: ", c.BlackPoint));
    out.push_back(CiePoint("  WhitePaper: ", c.WhitePaper));
    out.push_back(CiePoint("  BlackInk: ", c.BlackInk));
    // The copy holds sizeof(TW_CIECOLOR) bytes, so samples stored beyond the structure are out of
    // reach here.
    out.push_back("  Samples[0]: " + FormatFix32(c.Samples[0]));
}

void Palette(Lines& out, Bytes data) {
    uint16_t count, type;
    if (!Get(data, count) || !Get(data, type, 2)) return;
    out.push_back(Format("  NumColors: %u, PaletteType: %s", count, Name16(PaletteTypeNames(), type).c_str()));
    // The two fields read above fill the bytes before Colors, so the subtraction cannot wrap.
    const size_t fit = (data.size() - offsetof(TW_PALETTE8, Colors)) / sizeof(TW_ELEMENT8);
    // The stated count, the fixed cap and the bytes present each limit the loop. TraceDataSize
    // applies the same cap, so data of the size it gives holds every colour printed.
    const size_t n = std::min<size_t>({count, kMaxPaletteColors, fit});
    for (size_t i = 0; i < n; ++i) {
        TW_ELEMENT8 e;
        // The result needs no test, since i below fit means the element lies inside data.
        Get(data, e, offsetof(TW_PALETTE8, Colors) + i * sizeof e);
        out.push_back(Format("  Color[%u]=[%d,%d,%d]", static_cast<unsigned>(i), e.Channel1, e.Channel2, e.Channel3));
    }
}

void ExtImageInfo(Lines& out, Bytes data, TraceMemory& memory) {
    uint32_t count;
    if (!Get(data, count)) return;
    out.push_back(Format("  NumInfos: %u", count));
    const size_t fit = (data.size() - offsetof(TW_EXTIMAGEINFO, Info)) / sizeof(TW_INFO);
    // Limited like the palette: the count line shows what the structure claims, the loop covers
    // what is capped and present. Because i stays below fit, the Get in the loop cannot fail.
    const size_t n = std::min<size_t>({count, kMaxTraceInfos, fit});
    for (size_t i = 0; i < n; ++i) {
        TW_INFO info;
        Get(data, info, offsetof(TW_EXTIMAGEINFO, Info) + i * sizeof info);
        out.push_back(Format("  %u) InfoID: %s, ItemType: %s, NumItems: %d, CondCode: %s", static_cast<unsigned>(i),
                             Name16(ExtImageInfoNames(), info.InfoID).c_str(),
                             Name16(ItemTypeNames(), info.ItemType).c_str(), info.NumItems,
                             Name16(ReturnCodeNames(), info.CondCode).c_str()));
        // CondCode is treated as a return code here, in its name as in this test. An item that was
        // not delivered keeps its summary line, but its Item field is not interpreted.
        if (info.CondCode != TWRC_SUCCESS || info.NumItems == 0) continue;
        const size_t step = ContainerItemStep(info.ItemType);
        if (step == 0) continue;
        NameTable names = ExtImageInfoValueNames(info.InfoID);
        auto item = [&](const uint8_t* p, size_t avail) {
            // Capability 0 keeps capability value names out of the text; names for these items
            // come from the table chosen by InfoID.
            std::string text = FormatItem(0, info.ItemType, p, avail);
            // Types below TWTY_FRAME have a numeric raw value to look up; frames and strings do
            // not. A value without a row keeps the text from FormatItem.
            if (info.ItemType < TWTY_FRAME && !names.empty()) {
                TwainValue v;
                if (TwainValue::Read(info.ItemType, p, avail, TWON_ONEVALUE, v)) {
                    const int32_t value = static_cast<int32_t>(v.raw());
                    if (const char* name = FindName(names, value)) text = Format("%s (%d)", name, value);
                }
            }
            return text;
        };
        // A single item that fits is stored in the Item field itself and is read from there.
        // Otherwise the field is a handle and has to be locked first.
        if (info.NumItems == 1 && step <= sizeof info.Item) {
            out.push_back("    Item[0]=" + item(reinterpret_cast<const uint8_t*>(&info.Item), sizeof info.Item));
            continue;
        }
        Bytes block = memory.Lock(info.Item);
        if (block.empty()) continue;
        // A NumItems larger than the block is cut to the whole items it holds: 10 bytes with a
        // step of 4 give 2. The Unlock below pairs with the Lock, which an empty block has already
        // skipped.
        const size_t items = std::min<size_t>(info.NumItems, block.size() / step);
        for (size_t k = 0; k < items; ++k)
            out.push_back(Format("    Item[%u]=", static_cast<unsigned>(k)) + item(block.data() + k * step, block.size() - k * step));
        memory.Unlock(info.Item);
    }
}

// Each case copies its structure and prints nothing when data is too short. A new case also needs
// an entry in TraceDataSize, which answers 0 for a type it does not list, so that data of that
// size would be empty.
void DataLines(Lines& out, const TraceCall& call, TraceMemory& memory) {
    const Bytes data = call.data;
    switch (call.dat) {
    case DAT_CAPABILITY: Capability(out, call, memory); break;
    case DAT_EVENT: Event(out, data, memory); break;
    case DAT_IDENTITY: Identity(out, data, false); break;
    case DAT_TWUNKIDENTITY: Identity(out, data, true); break;
    case DAT_PARENT:
    case DAT_AUDIONATIVEXFER: {
        // Here data holds one 32-bit handle, matching the 4 bytes TraceDataSize gives. The handle
        // is printed but not followed.
        uint32_t handle;
        if (Get(data, handle)) out.push_back(Format("  Handle: %#08x", handle));
        break;
    }
    case DAT_PENDINGXFERS: {
        TW_PENDINGXFERS p;
        // Count is shown as signed because 0xffff means an unknown number of further transfers; it
        // prints as -1.
        if (Get(data, p)) out.push_back(Format("  Count: %d, EOJ: %u", static_cast<int16_t>(p.Count), p.EOJ));
        break;
    }
    case DAT_SETUPMEMXFER: {
        TW_SETUPMEMXFER s;
        // Sizes print as signed, so the "don't care" value 0xffffffff appears as -1.
        if (Get(data, s))
            out.push_back(Format("  MinBufSize: %d, MaxBufSize: %d, Preferred:%d", static_cast<int>(s.MinBufSize),
                                 static_cast<int>(s.MaxBufSize), static_cast<int>(s.Preferred)));
        break;
    }
    case DAT_SETUPFILEXFER: {
        TW_SETUPFILEXFER s;
        if (!Get(data, s)) break;
        out.push_back("  FileName: " + Field(s.FileName, sizeof s.FileName));
        out.push_back(Format("  Format: %s  VRefNum: %d", Name16(FileFormatNames(), s.Format).c_str(), s.VRefNum));
        break;
    }
    case DAT_STATUS: {
        TW_STATUS s;
        if (Get(data, s)) out.push_back("  Condition Code: " + Name16(ConditionCodeNames(), s.ConditionCode));
        break;
    }
    case DAT_USERINTERFACE: {
        TW_USERINTERFACE ui;
        if (!Get(data, ui)) break;
        out.push_back(Format("  ShowUI: %s, ModalUI: %s, hParent: %#08x", Bool(ui.ShowUI), Bool(ui.ModalUI), ui.hParent));
        out.push_back(Format("->ShowUI: %s, ModalUI: %s, hParent: %#08x", Bool(ui.ShowUI), Bool(ui.ModalUI), ui.hParent));
        break;
    }
    case DAT_CUSTOMDSDATA: {
        TW_CUSTOMDSDATA c;
        // The length alone is printed; the custom data itself is not locked or shown.
        if (Get(data, c)) out.push_back(Format("  InfoLength: %u", c.InfoLength));
        break;
    }
    case DAT_DEVICEEVENT: {
        TW_DEVICEEVENT e;
        if (!Get(data, e)) break;
        out.push_back("  Event: " + Name32(DeviceEventNames(), e.Event));
        out.push_back("  DeviceName: " + Field(e.DeviceName, sizeof e.DeviceName));
        out.push_back(Format("  BatteryMinutes: %u, BatteryPercentage: %d, PowerSupply: %d", e.BatteryMinutes,
                             e.BatteryPercentage, e.PowerSupply));
        out.push_back("  XResolution: " + FormatFix32(e.XResolution) + ", YResolution: " + FormatFix32(e.YResolution));
        out.push_back(Format("  FlashUsed2: %u, AutomaticCapture: %u, TimeBeforeFirstCapture: %u, TimeBetweenCaptures: %u",
                             e.FlashUsed2, e.AutomaticCapture, e.TimeBeforeFirstCapture, e.TimeBetweenCaptures));
        break;
    }
    case DAT_FILESYSTEM: {
        // Get would demand the full structure, more than TraceDataSize reports, and so would print
        // nothing for data of that size.
        if (data.size() < kFileSystemPrinted) break;
        TW_FILESYSTEM f;
        // The tail of f from Reserved on stays uninitialised, so no line below may use it.
        std::memcpy(&f, data.data(), kFileSystemPrinted);
        out.push_back("  InputName: " + Field(f.InputName, sizeof f.InputName));
        out.push_back("  OutputName: " + Field(f.OutputName, sizeof f.OutputName));
        out.push_back(Format("  Context: %#08x, Recursive: %d", f.Context, f.Recursive));
        out.push_back(Format("  FileType: %s, Size: %u", Name32(FileTypeNames(), f.FileType).c_str(), f.Size));
        out.push_back("  CreateTimeDate: " + Field(f.CreateTimeDate, sizeof f.CreateTimeDate) +
                      ", ModifiedTimeDate: " + Field(f.ModifiedTimeDate, sizeof f.ModifiedTimeDate));
        out.push_back(Format("  FreeSpace: %u, NewImageSize: %d, NumberOfFiles: %u, NumberOfSnippets: %u, "
                             "DeviceGroupMask: %u",
                             f.FreeSpace, f.NewImageSize, f.NumberOfFiles, f.NumberOfSnippets, f.DeviceGroupMask));
        break;
    }
    case DAT_PASSTHRU: {
        TW_PASSTHRU p;
        if (!Get(data, p)) break;
        // The command and data addresses are printed as numbers and not followed, so the buffers
        // need not be readable.
        out.push_back(Format("  pCommand: %#08x, CommandBytes: %#08x", p.pCommand, p.CommandBytes));
        out.push_back("  Direction: " + Name32(DirectionNames(), static_cast<uint32_t>(p.Direction)));
        out.push_back(Format("  pData: %#08x, DataBytes: %#08x, DataBytesXfered: %#08x", p.pData, p.DataBytes,
                             p.DataBytesXfered));
        break;
    }
    case DAT_IMAGEINFO: {
        TW_IMAGEINFO i;
        if (!Get(data, i)) break;
        out.push_back("  XResolution: " + FormatFix32(i.XResolution) + ", YResolution:" + FormatFix32(i.YResolution) +
                      Format(", ImageWidth: %d, ImageLength: %d", i.ImageWidth, i.ImageLength));
        out.push_back(Format("  SamplesPerPixel: %d, BitsPerSample: %d-%d-%d", i.SamplesPerPixel, i.BitsPerSample[0],
                             i.BitsPerSample[1], i.BitsPerSample[2]));
        break;
    }
    case DAT_IMAGELAYOUT: {
        TW_IMAGELAYOUT l;
        if (Get(data, l))
            out.push_back("  Frame: " + FormatFrame(l.Frame) +
                          Format(", DocumentNumber: %d, PageNumber: %d, FrameNumber: %d", static_cast<int>(l.DocumentNumber),
                                 static_cast<int>(l.PageNumber), static_cast<int>(l.FrameNumber)));
        break;
    }
    case DAT_IMAGEMEMXFER: {
        TW_IMAGEMEMXFER m;
        if (!Get(data, m)) break;
        // TheMem is shown as an address; the image bytes behind it are not read.
        out.push_back(Format("  Flags: %#04x, MemoryLength: %d, TheMem: %#08x", m.Memory.Flags,
                             static_cast<int>(m.Memory.Length), m.Memory.TheMem));
        out.push_back(Format("  Compression: %d, BytesPerRow: %d, Columns: %d, Rows: %d", m.Compression,
                             static_cast<int>(m.BytesPerRow), static_cast<int>(m.Columns), static_cast<int>(m.Rows)));
        out.push_back(Format("  XOffset: %d, YOffset: %d, BytesWritten: %d", static_cast<int>(m.XOffset),
                             static_cast<int>(m.YOffset), static_cast<int>(m.BytesWritten)));
        break;
    }
    case DAT_IMAGENATIVEXFER: {
        uint32_t dib;
        // The width is a minimum, so a full handle is not cut: 0x12345678 prints whole, and a null
        // handle prints as "0000".
        if (Get(data, dib)) out.push_back(Format("  hDIB: %#04x", dib));
        break;
    }
    case DAT_CIECOLOR: CieColor(out, data); break;
    case DAT_GRAYRESPONSE:
    case DAT_RGBRESPONSE: {
        // Data is read as its first element alone, the size TraceDataSize gives, so the rest of
        // the response curve is not shown.
        TW_ELEMENT8 e;
        if (Get(data, e))
            out.push_back(Format("  Response[0]: Index: %u, Channel1: %u, Channel2: %u, Channel3: %u", e.Index,
                                 e.Channel1, e.Channel2, e.Channel3));
        break;
    }
    case DAT_JPEGCOMPRESSION: {
        TW_JPEGCOMPRESSION j;
        if (Get(data, j))
            out.push_back(Format("  ColorSpace: %u, SubSampling:%#08x, NumComponents: %u, RestartFrequency: %u",
                                 j.ColorSpace, j.SubSampling, j.NumComponents, j.RestartFrequency));
        break;
    }
    case DAT_PALETTE8: Palette(out, data); break;
    case DAT_EXTIMAGEINFO: ExtImageInfo(out, data, memory); break;
    case DAT_AUDIOINFO: {
        TW_AUDIOINFO a;
        if (Get(data, a)) out.push_back("  Name: " + Field(a.Name, sizeof a.Name));
        break;
    }
    case DAT_ORV_CUSTOM1: {
        OrvCustom8001 c;
        if (!Get(data, c)) break;
        // The casts give the hexadecimal format the unsigned values it expects; -1 prints as
        // "0xffffffff".
        out.push_back(Format("  iMessage: %#04x, lParam1: %#08x, lParam2: %#08x", c.iMessage,
                             static_cast<uint32_t>(c.lParam1), static_cast<uint32_t>(c.lParam2)));
        out.push_back(Format("  lRetval: %#08x", static_cast<uint32_t>(c.lRetval)));
        break;
    }
    case DAT_ORV_CUSTOM2: {
        OrvCustom8002 c;
        if (Get(data, c)) out.push_back(Format("  lPixelError: %#08x", static_cast<uint32_t>(c.lPixelError)));
        break;
    }
    default: break;
    }
}

}  // namespace

// A null argument restores the ASCII fallback, which keeps the pointer callable.
void SetWideToAnsi(WideToAnsiFn convert) { g_wideToAnsi = convert ? convert : AsciiOnly; }

// Whole is signed and Frac counts upwards in 1/65536, so -0.5 is stored as Whole -1 and Frac 32768
// and prints as "-0.500".
std::string FormatFix32(TW_FIX32 value) { return Format("%.3f", value.Whole + value.Frac / 65536.0); }

std::string FormatFrame(const TW_FRAME& f) {
    return "(" + FormatFix32(f.Left) + ", " + FormatFix32(f.Top) + ")-(" + FormatFix32(f.Right) + ", " +
           FormatFix32(f.Bottom) + ")";
}

std::string FormatItem(uint16_t cap, uint16_t itemType, const uint8_t* p, size_t avail) {
    // An item type outside the known range still shows its first four bytes as an unsigned number.
    // Null or fewer than four bytes give "?".
    if (itemType > kMaxItemType) {
        uint32_t raw;
        if (!p || avail < 4) return "?";
        std::memcpy(&raw, p, 4);
        return Format("%u", raw);
    }
    TwainValue v;
    // From here on the value has been read for its type, which the typed accessors below rely on.
    if (!TwainValue::Read(itemType, p, avail, TWON_ONEVALUE, v)) return "?";
    const uint32_t raw = v.raw();
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_INT16:
    case TWTY_INT32:
    case TWTY_UINT8:
    case TWTY_UINT16:
    case TWTY_UINT32: {
        const int32_t value = static_cast<int32_t>(raw);
        // A named value shows both name and number. Without a name, the bits 0xffffffff print as
        // -1 for TWTY_INT32 and as 4294967295 for TWTY_UINT32.
        if (const char* name = FindName(CapabilityValueNames(cap), value)) return Format("%s (%d)", name, value);
        const bool isSigned = itemType == TWTY_INT8 || itemType == TWTY_INT16 || itemType == TWTY_INT32;
        return isSigned ? Format("%d", value) : Format("%u", raw);
    }
    case TWTY_BOOL: return Bool(raw);
    case TWTY_FIX32: {
        TW_FIX32 f;
        // The raw value carries the four bytes of the structure, so they are copied back rather
        // than converted as a number.
        std::memcpy(&f, &raw, 4);
        return FormatFix32(f);
    }
    case TWTY_FRAME: return FormatFrame(*v.frame());
    // The limit is counted in 16-bit units, half the field's bytes, so a text without a zero ends
    // at the field.
    case TWTY_UNI512: return "L\"" + g_wideToAnsi(v.wideText(), kUni512Bytes / 2) + "\"";
    default: return "\"" + std::string(v.text()) + "\"";
    }
}

bool IsTraced(uint32_t group, uint16_t dat, uint16_t msg) {
    // An application passes this call for each message of its loop while a source is enabled, so
    // tracing it would swamp the rest. All three parts must match; any other event message is
    // traced.
    return !(group == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT);
}

// Tells how many bytes at the data pointer the trace needs. Fixed structures get their size
// without data being touched, even when it is null. The two counted ones read their count first,
// so a non-null pointer must have 2 or 4 readable bytes.
size_t TraceDataSize(uint16_t dat, const uint8_t* data) {
    switch (dat) {
    case DAT_CAPABILITY: return sizeof(TW_CAPABILITY);
    case DAT_EVENT: return sizeof(TW_EVENT);
    case DAT_IDENTITY: return sizeof(TW_IDENTITY);
    case DAT_TWUNKIDENTITY: return sizeof(TW_TWUNKIDENTITY);
    case DAT_PARENT:
    case DAT_AUDIONATIVEXFER:
    case DAT_IMAGENATIVEXFER: return 4;
    case DAT_PENDINGXFERS: return sizeof(TW_PENDINGXFERS);
    case DAT_SETUPMEMXFER: return sizeof(TW_SETUPMEMXFER);
    case DAT_SETUPFILEXFER: return sizeof(TW_SETUPFILEXFER);
    case DAT_STATUS: return sizeof(TW_STATUS);
    case DAT_USERINTERFACE: return sizeof(TW_USERINTERFACE);
    case DAT_CUSTOMDSDATA: return sizeof(TW_CUSTOMDSDATA);
    case DAT_DEVICEEVENT: return sizeof(TW_DEVICEEVENT);
    case DAT_FILESYSTEM: return kFileSystemPrinted;
    case DAT_PASSTHRU: return sizeof(TW_PASSTHRU);
    case DAT_IMAGEINFO: return sizeof(TW_IMAGEINFO);
    case DAT_IMAGELAYOUT: return sizeof(TW_IMAGELAYOUT);
    case DAT_IMAGEMEMXFER: return sizeof(TW_IMAGEMEMXFER);
    case DAT_CIECOLOR: return sizeof(TW_CIECOLOR);
    case DAT_GRAYRESPONSE:
    case DAT_RGBRESPONSE: return sizeof(TW_ELEMENT8);
    case DAT_JPEGCOMPRESSION: return sizeof(TW_JPEGCOMPRESSION);
    case DAT_AUDIOINFO: return sizeof(TW_AUDIOINFO);
    case DAT_ORV_CUSTOM1: return sizeof(OrvCustom8001);
    case DAT_ORV_CUSTOM2: return sizeof(OrvCustom8002);
    case DAT_PALETTE8: {
        if (!data) return 0;
        uint16_t count;
        std::memcpy(&count, data, 2);
        // Below the cap, a count of 2 gives the 4 bytes before Colors plus 2 * 4, so 12. The cap
        // keeps a wild count from asking for a huge range.
        return offsetof(TW_PALETTE8, Colors) + std::min<size_t>(count, kMaxPaletteColors) * sizeof(TW_ELEMENT8);
    }
    case DAT_EXTIMAGEINFO: {
        if (!data) return 0;
        uint32_t count;
        std::memcpy(&count, data, 4);
        // The same sum for the info records, with the cap that ExtImageInfo uses when printing.
        return offsetof(TW_EXTIMAGEINFO, Info) + std::min<size_t>(count, kMaxTraceInfos) * sizeof(TW_INFO);
    }
    default: return 0;
    }
}

std::string DsEntryLine(uint32_t origin, uint32_t group, uint16_t dat, uint16_t msg, uint32_t data) {
    // Needs no name table and follows no pointer, so it works for any arguments: DG_CONTROL,
    // DAT_IDENTITY, MSG_OPENDS print as 1, 3 and 1027. Addresses are in hexadecimal, the rest in
    // decimal.
    return Format("DS_Entry [pOrigin = %08x] [DG = %d] [DAT = %d] [MSG = %d] [pData = %08X]", origin,
                  static_cast<int>(group), dat, msg, data);
}

std::string TraceBeforeLine(const TraceCall& call) {
    // Names the operation and gives the data address without looking at the contents, which
    // TraceAfterLines prints once the source has filled them in.
    return Format("Operation: %#08x, %s / %s / %s, %#08x", call.origin, GroupNames(call.group).c_str(),
                  Name16(DataTypeNames(), call.dat).c_str(), Name16(MessageNames(), call.msg).c_str(),
                  call.dataAddress);
}

std::vector<std::string> TraceAfterLines(const TraceCall& call, uint16_t rc, TraceMemory& memory) {
    Lines out;
    // Empty data skips the structure, so the return code is then the one line; otherwise it comes
    // last.
    if (!call.data.empty()) DataLines(out, call, memory);
    out.push_back("  Return Code: " + Name16(ReturnCodeNames(), rc));
    return out;
}

}  // namespace orv::twain
