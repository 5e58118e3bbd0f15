// The byte layout that the core keeps in its memory and the host reads and writes from its
// own process. Every size and offset here is fixed: x86-64, little-endian, natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

// A text the other program may read: address of UTF-8 bytes (no terminator) and byte length.
struct TextRef {
  const char* ptr = nullptr;
  int64_t len = 0;

  std::string_view view() const { return ptr && len > 0 ? std::string_view(ptr, size_t(len)) : std::string_view(); }
  static TextRef of(std::string_view s) { return TextRef{s.data(), int64_t(s.size())}; }
};
static_assert(sizeof(TextRef) == 16 && offsetof(TextRef, len) == 8);

// The custom theme's colours (0x00BBGGRR) until the user picks others; a stored 0 reads as these.
inline constexpr uint32_t kDefaultCustomAccent = 0x00DC5C7D;
inline constexpr uint32_t kDefaultCustomHint = 0x00B0C93F;

// The numbers State.Theme and State.AutoDarkTheme hold: the light preset, the three dark presets
// and the custom colours.
enum ThemeNumber : int64_t { kThemeLight = 0, kThemeIndigo = 1, kThemeTeal = 2, kThemeRose = 3, kThemeCustom = 4 };

// The one state record of the core.
struct State {
  TextRef Mode;
  int64_t Days = 0;
  int64_t Hours = 0;
  int64_t TotalMs = 0;
  int64_t PreciseTarget = 0;
  int64_t PreviewRemaining = 0;
  bool Started = false;
  bool Running = false;
  int64_t EndAt = 0;
  int64_t StartAt = 0;
  int64_t PausedRemaining = 0;
  int64_t Reminder = 0;
  bool AutoStart = false;
  bool ReminderSent = false;
  int64_t Theme = kThemeLight;
  bool TopMost = false;
  bool MinimizeToTray = true;
  bool CloseToTray = false;
  bool ShowClock = true;
  bool KeepAwake = false;
  uint32_t CustomAccent = kDefaultCustomAccent;
  uint32_t CustomHint = kDefaultCustomHint;
  int64_t SettingsVersion = 2;
  TextRef VersionOverride;
  bool VersionLocked = false;
  bool AutoTheme = false;
  int64_t AutoDarkTheme = kThemeIndigo;
};
static_assert(sizeof(State) == 168 && alignof(State) == 8);
static_assert(offsetof(State, Mode) == 0 && offsetof(State, Days) == 16 && offsetof(State, Hours) == 24);
static_assert(offsetof(State, TotalMs) == 32 && offsetof(State, PreciseTarget) == 40);
static_assert(offsetof(State, PreviewRemaining) == 48 && offsetof(State, Started) == 56);
static_assert(offsetof(State, Running) == 57 && offsetof(State, EndAt) == 64);
static_assert(offsetof(State, StartAt) == 72 && offsetof(State, PausedRemaining) == 80);
static_assert(offsetof(State, Reminder) == 88 && offsetof(State, AutoStart) == 96);
static_assert(offsetof(State, ReminderSent) == 97 && offsetof(State, Theme) == 104);
static_assert(offsetof(State, TopMost) == 112 && offsetof(State, MinimizeToTray) == 113);
static_assert(offsetof(State, CloseToTray) == 114 && offsetof(State, ShowClock) == 115);
static_assert(offsetof(State, KeepAwake) == 116 && offsetof(State, CustomAccent) == 120);
static_assert(offsetof(State, CustomHint) == 124 && offsetof(State, SettingsVersion) == 128);
static_assert(offsetof(State, VersionOverride) == 136 && offsetof(State, VersionLocked) == 152);
static_assert(offsetof(State, AutoTheme) == 153 && offsetof(State, AutoDarkTheme) == 160);

// One clickable region of the last frame, in logical coordinates.
struct HitRecord {
  TextRef id;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint8_t enabled = 0;
};
static_assert(sizeof(HitRecord) == 40 && offsetof(HitRecord, Left) == 16 &&
              offsetof(HitRecord, Bottom) == 28 && offsetof(HitRecord, enabled) == 32);

struct HitList {
  HitRecord* ptr = nullptr;
  int64_t len = 0;
  int64_t cap = 0;
};
static_assert(sizeof(HitList) == 24 && offsetof(HitList, len) == 8 && offsetof(HitList, cap) == 16);

// The core's 4096-byte record of data shared with the host. Only the requests and the file's
// state cross between the programs; the rest is the core's own constant data.
struct alignas(4096) ExtensionBlock {
  char compactId[7];              // "compact"
  uint8_t reserved0[25];
  uint8_t compactRequest;         // 0x020: raised by the core, cleared by the host
  uint8_t headerScratch;          // 0x021: the core's own, while drawing the header
  uint8_t snoozeRequest;          // 0x022: minutes of a snooze, raised by the core, cleared by the host
  // 0x023: counts up by one as the core starts replacing its record and tab with a read of its
  // file (a held file let go) and by one more when it is done: odd while it replaces them. Wraps.
  uint8_t recordReads;
  uint8_t fileHeld;               // 0x024: countdown.json is held by another program and not read yet
  // 0x025: raised by the host once it has put a countdown back into the record (a command that
  // failed half way), cleared by the core, which then stores and shows the record.
  uint8_t storeRequest;
  uint8_t reserved1[42];
  char versionLabel[7];           // 0x050: built-in version label
  uint8_t reserved2[41];
  uint8_t datePlannerRequest;     // 0x080: raised by the core, cleared by the host
  uint8_t reserved3[7];
  char datePlannerId[12];         // 0x088: "date_planner"
  uint8_t reserved4[12];
  char datePlannerLabel[27];      // 0x0A0
  uint8_t reserved5[1605];
  void* fontGlyph20;              // 0x700: icon-font handles, filled at window creation
  void* fontGlyph24;
  void* fontGlyph16;
  uint64_t reserved6;
  char glyphFace[18];             // 0x720: "Segoe Fluent Icons"
  uint8_t reserved7[14];
  char glyphCompact[8];           // 0x740: U+E8C8
  char glyphThemeDot[8];          // 0x748: U+E91F
  char glyphKnob[8];              // 0x750: U+EA3B
  char glyphFullscreenDot[8];     // 0x758: U+ECCC
  char versionLabelSpare[7];      // 0x760
  uint8_t reserved8[1433];
  char dayTitleFormat[40];        // 0xD00
  char dayTitleZero[39];          // 0xD28
  uint8_t reserved9;
  char hourTitleFormat[43];       // 0xD50
  uint8_t reserved10[5];
  char hourTitleZero[42];         // 0xD80
  uint8_t reserved11[6];
  char dayTitleFormat2[40];       // 0xDB0
  char hourTitleFormat2[43];      // 0xDD8
  uint8_t reserved12[509];
};
inline constexpr size_t kCompactRequestOffset = 0x020;
inline constexpr size_t kDatePlannerRequestOffset = 0x080;
inline constexpr size_t kSnoozeRequestOffset = 0x022;
inline constexpr size_t kRecordReadsOffset = 0x023;
inline constexpr size_t kFileHeldOffset = 0x024;
inline constexpr size_t kStoreRequestOffset = 0x025;
static_assert(sizeof(ExtensionBlock) == 4096 && alignof(ExtensionBlock) == 4096);
static_assert(offsetof(ExtensionBlock, compactRequest) == kCompactRequestOffset);
static_assert(offsetof(ExtensionBlock, datePlannerRequest) == kDatePlannerRequestOffset);
static_assert(offsetof(ExtensionBlock, snoozeRequest) == kSnoozeRequestOffset);
static_assert(offsetof(ExtensionBlock, recordReads) == kRecordReadsOffset);
static_assert(offsetof(ExtensionBlock, fileHeld) == kFileHeldOffset);
static_assert(offsetof(ExtensionBlock, storeRequest) == kStoreRequestOffset);
static_assert(offsetof(ExtensionBlock, versionLabel) == 0x050 && offsetof(ExtensionBlock, datePlannerId) == 0x088);
static_assert(offsetof(ExtensionBlock, datePlannerLabel) == 0x0A0 && offsetof(ExtensionBlock, fontGlyph20) == 0x700);
static_assert(offsetof(ExtensionBlock, glyphFace) == 0x720 && offsetof(ExtensionBlock, glyphCompact) == 0x740);
static_assert(offsetof(ExtensionBlock, glyphFullscreenDot) == 0x758 && offsetof(ExtensionBlock, versionLabelSpare) == 0x760);
static_assert(offsetof(ExtensionBlock, dayTitleFormat) == 0xD00 && offsetof(ExtensionBlock, dayTitleZero) == 0xD28);
static_assert(offsetof(ExtensionBlock, hourTitleFormat) == 0xD50 && offsetof(ExtensionBlock, hourTitleZero) == 0xD80);
static_assert(offsetof(ExtensionBlock, dayTitleFormat2) == 0xDB0 && offsetof(ExtensionBlock, hourTitleFormat2) == 0xDD8);

// Capacity of the core's date-draft buffer. The buffer never moves, so the host may write a
// date into it and set the draft's length.
inline constexpr size_t kDateDraftCapacity = 256;

// Every core variable the host touches, in one statically allocated record, so the host needs
// one image-relative address from the build and adds these offsets.
struct CoreShared {
  ExtensionBlock ext;
  State st;
  TextRef uiTab;
  TextRef dateDraft;
  int64_t dayDraft = 0;  // the five drafts stay consecutive, in this order
  int64_t hourDraft = 0;
  int64_t hhDraft = 0;
  int64_t mmDraft = 0;
  int64_t ssDraft = 0;
  bool fullscreen = false;
  HitList hits;
};
static_assert(offsetof(CoreShared, ext) == 0);
static_assert(offsetof(CoreShared, hourDraft) == offsetof(CoreShared, dayDraft) + 8 &&
              offsetof(CoreShared, ssDraft) == offsetof(CoreShared, dayDraft) + 32);

// The symbol of the core's instance, which the build looks up in the linked core.
#define QV_CORE_SHARED_SYMBOL "qvCoreShared"

}  // namespace qv
