#define NCURSES_WIDECHAR 1
#include "data_conversion/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
// term.h names every capability as a macro; keep the two that collide.
#undef columns
#undef lines
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "data_conversion/cp437.h"

namespace vh::data {

namespace {

// The PC's colours 0-7 (black, blue, green, cyan, red, magenta, brown, grey)
// as curses numbers them.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Reports the locale in force now, so the answer depends on the setlocale calls made before it.
bool Utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// What a terminal that cannot show Unicode draws for a code page 437
// character: its line-drawing character (double lines as single ones) or
// symbol, which curses sends in the terminal's own way (an alternate
// character set, or plain + - | where it has none); 0 when it has none.
chtype AcsFor(std::uint8_t code) {
    switch (code) {
        case 179: case 186: return ACS_VLINE;
        case 196: case 205: return ACS_HLINE;
        case 218: case 201: case 213: case 214: return ACS_ULCORNER;
        case 191: case 187: case 183: case 184: return ACS_URCORNER;
        case 192: case 200: case 211: case 212: return ACS_LLCORNER;
        case 217: case 188: case 189: case 190: return ACS_LRCORNER;
        case 195: case 204: case 198: case 199: return ACS_LTEE;
        case 180: case 185: case 181: case 182: return ACS_RTEE;
        case 193: case 202: case 207: case 208: return ACS_BTEE;
        case 194: case 203: case 209: case 210: return ACS_TTEE;
        case 197: case 206: case 215: case 216: return ACS_PLUS;
        case 176: case 177: return ACS_CKBOARD;
        case 178: return ACS_BOARD;
        case 219: return ACS_BLOCK;
        case 4: return ACS_DIAMOND;
        case 24: case 30: return ACS_UARROW;
        case 25: case 31: return ACS_DARROW;
        case 26: case 16: return ACS_RARROW;
        case 27: case 17: return ACS_LARROW;
        case 156: return ACS_STERLING;
        case 227: return ACS_PI;
        case 241: return ACS_PLMINUS;
        case 242: return ACS_GEQUAL;
        case 243: return ACS_LEQUAL;
        case 248: return ACS_DEGREE;
        case 249: case 250: case 7: return ACS_BULLET;
        default: return 0;
    }
}

// Whether the locale's character set holds `c` (a Latin-1 locale holds é).
bool LocaleHas(char32_t c) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<std::size_t>(-1);
}

// A character the terminal sent, as a code page 437 code, or -1.
int Cp437FromUnicode(wint_t c) {
    // Searches the upper half only, as ReadKey deals with codes below 128 itself. For example,
    // U+00E9 (e acute) gives 130.
    for (int code = 128; code < 256; ++code) {
        if (Cp437ToUnicode(static_cast<std::uint8_t>(code)) == static_cast<char32_t>(c)) return code;
    }
    return -1;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& problem) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        problem = "vh-data must be run in a terminal: its input or output is not one.";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        problem = "vh-data cannot tell what terminal this is: TERM is not set.";
        return nullptr;
    }
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        problem = std::string("vh-data cannot use this terminal: the terminal type \"") + term + "\" is unknown.";
        return nullptr;
    }
    const char* moveCursor = tigetstr("cup");
    const bool cursorAddressing = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!cursorAddressing) {
        problem = std::string("vh-data cannot use this terminal: \"") + term + "\" cannot place the cursor.";
        return nullptr;
    }

    // The terminal's own locale: in one that is not UTF-8, bytes of UTF-8
    // would show as garbage, so lines and boxes are drawn with what the
    // terminal description offers.
    std::setlocale(LC_ALL, "");
    const bool utf8 = Utf8Locale();

    std::unique_ptr<TerminalConsole> console(new TerminalConsole());
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        problem = std::string("vh-data cannot use this terminal (\"") + term + "\").";
        return nullptr;
    }
    set_term(screen);
    console->screen_ = screen;
    console->open_ = true;
    console->utf8_ = utf8;

    int height = 0, width = 0;
    getmaxyx(stdscr, height, width);
    if (height < kTextRows || width < kTextColumns) {
        console->Close();
        problem = "vh-data needs a terminal of at least 80 columns and 25 rows; this one has " +
                  std::to_string(width) + " columns and " + std::to_string(height) + " rows.";
        return nullptr;
    }

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    // The keypad's Enter in application mode.
    define_key("\033OM", KEY_ENTER);
    curs_set(0);
    if (has_colors() && start_color() == OK) {
        console->colours_ = true;
        console->sixteenColours_ = COLORS >= 16;
    }
    return console;
}

TerminalConsole::~TerminalConsole() { Close(); }

// May be called twice: main closes the console before printing the last screen, and the destructor
// calls this again.
void TerminalConsole::Close() {
    if (!open_) return;
    open_ = false;
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
}

// Returns the curses pair for two PC colours and adds to attrs what the pair cannot express. White
// on black (15, 0) becomes colour 15 on 0 with sixteen colours, and colour 7 on 0 with A_BOLD
// otherwise.
int TerminalConsole::pairFor(int fg, int bg, unsigned& attrs) {
    if (!colours_) {
        // Light backgrounds as reverse video, bright text (not dark grey) as bold.
        if (bg != 0 && bg != 8) attrs |= A_REVERSE;
        if (fg > 8) attrs |= A_BOLD;
        return 0;
    }
    int foreground = kCursesColour[fg & 7];
    int background = kCursesColour[bg & 7];
    if (sixteenColours_) {
        if (fg >= 8) foreground += 8;
        if (bg >= 8) background += 8;
    } else if (fg >= 8) {
        attrs |= A_BOLD;
    }
    // Both colours lie between 0 and 15, so each combination has its own key. A pair is set up
    // when its combination is first met and then reused.
    const int key = foreground * 16 + background;
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    // When the terminal has no pairs left, the cell falls back to the default pair 0 but keeps its
    // attributes.
    if (nextPair_ >= COLOR_PAIRS) return 0;
    const int pair = nextPair_++;
    init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
    pairs_[key] = pair;
    return pair;
}

void TerminalConsole::draw() {
    if (!open_ || !shown_) return;
    const TextScreen& screen = *shown_;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            const TextCell& cell = screen.Cell(row, column);
            unsigned attrs = A_NORMAL;
            const int pair = pairFor(cell.fg, cell.bg, attrs);
            // add_wch merges the window's attributes into the cell's, so set
            // them for every cell.
            attr_set(static_cast<attr_t>(attrs), static_cast<short>(pair), nullptr);
            const char32_t glyph = Cp437ToUnicode(cell.ch);
            if (!utf8_ && glyph >= 0x80) {
                chtype narrow = AcsFor(cell.ch);
                if (narrow == 0 && !LocaleHas(glyph)) narrow = '?';
                if (narrow != 0) {
                    mvaddch(row - 1, column - 1, narrow | static_cast<chtype>(attrs) | COLOR_PAIR(pair));
                    continue;
                }
            }
            wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
            cchar_t wide{};
            setcchar(&wide, text, static_cast<attr_t>(attrs), static_cast<short>(pair), nullptr);
            mvadd_wch(row - 1, column - 1, &wide);
        }
    }
    attr_set(A_NORMAL, 0, nullptr);
    const int row = screen.CursorRow(), column = screen.CursorColumn() > kTextColumns ? kTextColumns
                                                                                      : screen.CursorColumn();
    move(row - 1, column - 1);
    curs_set(screen.CursorVisible() ? 1 : 0);
    refresh();
}

void TerminalConsole::Present(const TextScreen& screen) {
    shown_ = screen;
    draw();
}

Keystroke TerminalConsole::ReadKey() {
    if (!open_) throw ConsoleClosed{};
    for (;;) {
        wint_t c = 0;
        const int kind = get_wch(&c);
        if (kind == ERR) {
            // A signal interrupted the wait: no key was lost, so read again. Any other error
            // counts as the end of input.
            if (errno == EINTR) continue;
            throw ConsoleClosed{};
        }
        // The kind must be tested before the value, because key codes and characters share
        // numbers: 258 is both KEY_DOWN and the character U+0102.
        if (kind == KEY_CODE_YES) {
            switch (c) {
                case KEY_RESIZE:
                    // After a resize the terminal's contents are uncertain, so clear makes the
                    // next refresh repaint everything. The loop then goes on waiting, and the
                    // dialogs never see the resize as a key.
                    clear();
                    draw();
                    continue;
                case KEY_UP: return keys::kUp;
                case KEY_DOWN: return keys::kDown;
                case KEY_LEFT: return keys::kLeft;
                case KEY_RIGHT: return keys::kRight;
                case KEY_HOME: return keys::kHome;
                case KEY_END: return keys::kEnd;
                case KEY_PPAGE: return keys::kPageUp;
                case KEY_NPAGE: return keys::kPageDown;
                case KEY_IC: return keys::kInsert;
                case KEY_DC: return keys::kDelete;
                case KEY_ENTER: return keys::kEnter;
                case KEY_BACKSPACE: return keys::kBackspace;
                default: break;
            }
            for (int n = 1; n <= 10; ++n) {
                if (c == static_cast<wint_t>(KEY_F(n))) return keys::F(n);
            }
            if (c == static_cast<wint_t>(KEY_F(11))) return keys::kF11;
            if (c == static_cast<wint_t>(KEY_F(12))) return keys::kF12;
            return keys::Extended(0);  // some other key: refused
        }
        if (c == L'\r' || c == L'\n') return keys::kEnter;
        // Terminals differ in which of these two codes their Backspace key sends.
        if (c == 127 || c == 8) return keys::kBackspace;
        if (c < 128) return keys::Char(static_cast<char>(c));
        const int code = Cp437FromUnicode(c);
        return code > 0 ? keys::Char(static_cast<char>(code)) : keys::Extended(0);
    }
}

void TerminalConsole::Tone(int /*frequencyHz*/, double durationTicks) {
    if (!open_) return;
    // The curses beep has no choice of pitch, so the frequency goes unused. The pause below turns
    // clock ticks, 18.2 a second, into milliseconds: half a tick gives 27.
    beep();
    // Keep the tone's length so that two tones stay two.
    napms(static_cast<int>(durationTicks * 1000.0 / 18.2));
}

void TerminalConsole::Bell() {
    if (open_) beep();
}

}  // namespace vh::data
