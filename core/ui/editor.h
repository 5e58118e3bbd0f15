// The inline field editor: one native edit control moved over the input box being edited.
// The fields are the names the input boxes are drawn for (drawInput, editedField).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "draw/basics.h"

namespace qv {

inline constexpr int kEditorId = 900;  // ID_EDITOR, the control's child id

// Name of the field being edited, empty when the editor is closed, and its logical box.
inline std::string activeField;
inline Rect activeFieldRect;

// A decimal integer with an optional sign and nothing else, within the signed 64-bit range.
std::optional<int64_t> parseInteger(std::string_view text);

// The text a field shows when it opens; empty for an unknown field.
std::string fieldValue(std::string_view field);

// Opens the editor on a field, committing any open edit first. While a countdown is started
// only the version label opens.
void startEditor(std::string_view field, Rect box);
// Closes the editor; with commit, applies its trimmed text to the field. A date that does not read
// as one (YYYY-MM-DD, a day of the calendar) is not taken: dateRefusal says why.
void finishEditor(bool commit);

enum class EditorKey { Enter, Escape };
// A key typed into the open editor: Enter commits and closes it (an unreadable date stays open,
// refused), Escape closes it and the field keeps its value (a refused date's reason goes with the
// dropped draft). False when no editor is open.
bool onEditorKey(EditorKey key);

}  // namespace qv
