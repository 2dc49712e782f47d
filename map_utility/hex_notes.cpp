#include "map_utility/hex_notes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "map_utility/entry_fields.h"
#include "map_utility/game_changes.h"
#include "map_utility/main_loop.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "map_view/map_drawing.h"
#include "map_view/note_signs.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {

namespace {

// The note panel: text columns 5 to 76, rows 3 to 9; the heading on row 3
// over a rule, the values from column 15.
constexpr int kLeftColumn = 5, kRightColumn = 76;
constexpr int kTopRow = 3, kBottomRow = 9;
constexpr int kLabelColumn = 7, kValueColumn = 15;
constexpr int kPlaceRow = 5, kTextRow = 6, kMarksRow = 7, kSharedRow = 8;
constexpr int kTextCells = kRightColumn - kValueColumn;  // 61
// The menus under it.
constexpr int kMenuTop = 12;

enum NoteChoice { kText = 1, kMarks, kShared, kClear, kSaveAndExit };

// The label over the hex-number box, as F7 asks its hexes.
constexpr int kAskRow = 2, kAskColumn = 24, kAskEntryRow = 4;

std::optional<Hex> askHex(MapState& s) {
    Panel panel(s, CellBoxPixels(kAskColumn, kAskColumn + 23, kAskRow, kAskRow));
    s.screen.WriteTextAt(kAskRow, kAskColumn + 1, "Note on Hex:", s.glyphs.InvertedGlyphTable);
    const std::optional<Hex> hex = HexNumberEntry(s, kAskColumn, kAskEntryRow);
    panel.Close();
    return hex;
}

const HexNote* noteAt(const std::vector<HexNote>& notes, int hex) {
    const auto at = std::find_if(notes.begin(), notes.end(), [&](const HexNote& n) { return n.hex == hex; });
    return at == notes.end() ? nullptr : &*at;
}

bool sameContent(const HexNote& a, const HexNote& b) {
    return a.text == b.text && a.marks == b.marks && a.shared == b.shared;
}

void writeAt(RunContext& s, int row, int column, std::string_view text) {
    s.screen.WriteTextAt(row, column, text, s.glyphs.InvertedGlyphTable);
}

void writeValue(RunContext& s, int row, std::string_view text) {
    writeAt(s, row, kValueColumn, std::string(static_cast<std::size_t>(kTextCells), ' '));
    writeAt(s, row, kValueColumn, text);
}

std::string marksShown(const std::string& marks) {
    std::string shown;
    for (const std::string_view name : MarkNames(marks)) shown += (shown.empty() ? "" : ", ") + std::string(name);
    return shown.empty() ? "None" : NoteTextShown(shown, kTextCells);
}

void showNote(RunContext& s, const HexNote& note) {
    writeValue(s, kTextRow, NoteTextShown(note.text, kTextCells));
    writeValue(s, kMarksRow, marksShown(note.marks));
    std::string shared = note.shared ? "Yes" : "No ";
    if (note.turn > 0) shared += "     Turn: " + std::to_string(note.turn);
    if (!note.source.empty()) shared += "     From: " + NoteTextShown(note.source, 20);
    writeValue(s, kSharedRow, shared);
}

// The text typed at the text position: any printable character the glyphs
// show, up to `maxLength`; the first one typed replaces `shown`, Backspace
// takes the last back, Enter gives what was typed (nothing when nothing
// was), Escape nothing.
std::optional<std::string> noteTextField(RunContext& s, std::string_view shown, int maxLength) {
    const int row = s.screen.TextRow(), startColumn = s.screen.TextColumn();
    s.screen.SetTextPosition(row, startColumn);
    ToggleCursor(s);
    std::string text;
    for (;;) {
        const Keystroke key = s.input.WaitKeystroke();
        const std::uint8_t c = key.IsExtended() ? 0 : key.ascii;
        if (c == keys::kEnter.ascii) {
            ToggleCursor(s);
            if (text.empty()) return std::nullopt;
            // Blanks at the end are not kept, as the program's fields drop them.
            while (!text.empty() && text.back() == ' ') text.pop_back();
            return text;
        }
        if (c == keys::kEscape.ascii) {
            ToggleCursor(s);
            return std::nullopt;
        }
        if (c == keys::kBackspace.ascii) {
            if (text.empty()) continue;
            ToggleCursor(s);
            text.pop_back();
            s.screen.SetTextPosition(row, startColumn + static_cast<int>(text.size()));
            writeAt(s, row, startColumn + static_cast<int>(text.size()), " ");
            s.screen.SetTextPosition(row, startColumn + static_cast<int>(text.size()));
            ToggleCursor(s);
            continue;
        }
        if (c < 32 || c >= 127 || static_cast<int>(text.size()) >= maxLength) {
            s.input.RefusalTones();
            continue;
        }
        ToggleCursor(s);
        if (text.empty()) {
            writeAt(s, row, startColumn, std::string(shown.size(), ' '));
            s.screen.SetTextPosition(row, startColumn);
        }
        text.push_back(static_cast<char>(c));
        writeAt(s, row, startColumn + static_cast<int>(text.size()) - 1, std::string(1, static_cast<char>(c)));
        s.screen.SetTextPosition(row, startColumn + static_cast<int>(text.size()));
        ToggleCursor(s);
    }
}

// The marks menu: each mark an option, a fifth refused with the refusal
// tones; names the program does not know stay as they are.
void editMarks(RunContext& s, HexNote& note) {
    std::vector<std::string> names;
    for (const std::string_view n : MarkNames(note.marks)) {
        if (!n.empty()) names.emplace_back(n);
    }
    const std::vector<std::string> before = names;
    for (;;) {
        std::vector<std::string> items;
        for (const HexMark m : kHexMarks) {
            std::string item = "( ) " + std::string(HexMarkName(m));
            if (std::find(names.begin(), names.end(), HexMarkName(m)) != names.end()) item[1] = '+';
            items.push_back(item);
        }
        items.emplace_back("Done");
        const int choice = PopupMenu(s, 52, 66, kMenuTop, items, "Marks");
        if (choice == 0) names = before;  // Escape: the marks as they were
        if (choice < 1 || choice > static_cast<int>(kHexMarks.size())) break;
        const std::string name(HexMarkName(kHexMarks[static_cast<std::size_t>(choice - 1)]));
        const auto at = std::find(names.begin(), names.end(), name);
        if (at != names.end()) {
            names.erase(at);
        } else if (names.size() >= kMaxMarksPerHex) {
            s.input.RefusalTones();
        } else {
            names.push_back(name);
        }
    }
    std::string marks;
    for (const std::string& n : names) marks += (marks.empty() ? "" : ",") + n;
    note.marks = marks;
    writeValue(s, kMarksRow, marksShown(note.marks));
}

// Writes the note of `hex` as `edited` (nothing when it is left empty),
// provided the hex's note is still `read`. False when nothing was written.
bool saveNote(MapState& s, int hex, const std::optional<HexNote>& read, const HexNote& edited) {
    const std::string name = s.GameFileName();
    auto lock = LockGameDirectory(s, name);
    if (!lock) return false;
    const auto known = ReadGameFacts(s);
    if (!known) {
        lock.reset();
        ShowChangeRefused(s, name, ChangeFailure::FactsNotWritten);
        return false;
    }
    const HexNote* now = noteAt(known->facts.notes, hex);
    if (now != nullptr ? !read || *now != *read : read.has_value()) {
        lock.reset();
        ShowChangedByAnotherProgram(s, name);
        return false;
    }
    FactReplacement change;
    change.hexes = {hex};
    change.notes.emplace();
    if (!edited.text.empty() || !edited.marks.empty()) {
        HexNote written = edited;
        written.turn = known->turn;
        written.source.clear();
        change.notes->push_back(written);
    }
    return ChangeHexFacts(s, change);
}

// The notes of the window's hexes in the shown game.
std::vector<HexNote> windowNotes(const MapState& s) {
    std::vector<HexNote> notes;
    if (s.Shown.name != s.GameFileName()) return notes;
    for (const HexNote& n : s.Shown.facts.notes) {
        if (n.hex >= 1 && n.hex <= kHexCount && s.Window.Contains(Hex::FromRecordNumber(n.hex))) notes.push_back(n);
    }
    return notes;
}

}  // namespace

std::string NoteTextShown(const std::string& text, std::size_t cells) {
    std::string shown;
    bool longer = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0u) == 0x80u) continue;  // the rest of a character already shown as "?"
        if (shown.size() == cells) {
            longer = true;
            break;
        }
        shown.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    if (longer && cells > 0) shown.back() = '>';
    return shown;
}

void EditHexNote(MapState& s) {
    const auto hex = askHex(s);
    if (!hex) return;
    const int k = hex->RecordNumber();
    const auto known = ReadGameFacts(s);
    if (!known) {
        ShowChangeRefused(s, s.GameFileName(), ChangeFailure::FactsNotWritten);
        return;
    }
    const HexNote* found = noteAt(known->facts.notes, k);
    const std::optional<HexNote> read = found ? std::optional<HexNote>(*found) : std::nullopt;
    HexNote note = read.value_or(HexNote{k, {}, {}, known->turn, false, {}});

    const Rect box = CellBoxPixels(kLeftColumn, kRightColumn, kTopRow, kBottomRow);
    std::optional<Panel> panel(std::in_place, s, box);
    DrawPanelDivider(s, box);
    const std::string heading = "Note on Hex " + HexNumberText(hex->column, hex->row);
    writeAt(s, kTopRow, (kLeftColumn + kRightColumn + 1 - static_cast<int>(heading.size())) / 2, heading);
    writeAt(s, kPlaceRow, kLabelColumn, "Place:");
    writeAt(s, kTextRow, kLabelColumn, "Text:");
    writeAt(s, kMarksRow, kLabelColumn, "Marks:");
    writeAt(s, kSharedRow, kLabelColumn, "Shared:");
    const std::string place = NameText(ReadWorld(s).HexRecordOf(*hex).Name);
    writeValue(s, kPlaceRow, place.empty() ? "-" : NoteTextShown(place, 20));
    showNote(s, note);

    bool save = false;
    for (bool open = true; open;) {
        const std::string sharedItem = std::string(note.shared ? "(+)" : "( )") + " Shared";
        const std::array<std::string, 5> items = {"Text", "Marks", sharedItem, "Clear Note", "Save & Exit"};
        switch (PopupMenu(s, 32, 49, kMenuTop, items, "Note")) {
            case kText: {
                s.screen.SetTextPosition(kTextRow, kValueColumn);
                const std::string shown = NoteTextShown(note.text, kTextCells);
                if (const auto typed = noteTextField(s, shown, kTextCells)) note.text = *typed;
                writeValue(s, kTextRow, NoteTextShown(note.text, kTextCells));
                break;
            }
            case kMarks: editMarks(s, note); break;
            case kShared:
                note.shared = !note.shared;
                showNote(s, note);
                break;
            case kClear:
                note.text.clear();
                note.marks.clear();
                showNote(s, note);
                break;
            case kSaveAndExit:
                save = true;
                open = false;
                break;
            default: open = false; break;  // Escape or a click outside: nothing changes
        }
    }
    panel.reset();
    if (!save) return;
    const bool empty = note.text.empty() && note.marks.empty();
    if (read ? sameContent(*read, note) : empty) return;
    saveNote(s, k, read, note);
}

bool IsNoteSignsKey(const Keystroke& key) { return !key.IsExtended() && (key.ascii == 'n' || key.ascii == 'N'); }

void ToggleNoteSigns(MapState& s) {
    s.ShowNoteSigns = !s.ShowNoteSigns;
    if (s.ShowNoteSigns) {
        DrawNoteSigns(s);
    } else {
        // The signs go as the icons do: the window is drawn again.
        RedrawMap(s);
        s.NoteSignsDrawn.clear();
    }
}

void DrawNoteSigns(MapState& s) {
    if (!s.ShowNoteSigns) return;
    s.NoteSignsDrawn = windowNotes(s);
    DrawAreaNoteSigns(s.screen, s.Window.Area(), s.NoteSignsDrawn);
}

void RefreshNoteSigns(MapState& s, bool mapRedrawn) {
    if (!s.ShowNoteSigns) return;
    const std::vector<HexNote> now = windowNotes(s);
    if (!mapRedrawn && now == s.NoteSignsDrawn) return;
    // A sign that went, or changed to fewer, is drawn over by its hex; with
    // the icons off a hex redrawn alone would show them, so the whole window
    // is drawn instead.
    std::vector<Hex> stale;
    for (const HexNote& was : s.NoteSignsDrawn) {
        const HexNote* is = noteAt(now, was.hex);
        if (is == nullptr || is->marks != was.marks || is->text.empty() != was.text.empty()) {
            stale.push_back(Hex::FromRecordNumber(was.hex));
        }
    }
    if (!stale.empty()) {
        if (!s.ShowIcons) {
            RedrawMap(s);
            return;
        }
        const World world = ReadWorld(s);
        for (const Hex h : stale) {
            if (s.Window.Contains(h)) RedrawEditedHex(s.screen, world, s.Window, h, 0);
        }
    }
    DrawNoteSigns(s);
}

}  // namespace vh
