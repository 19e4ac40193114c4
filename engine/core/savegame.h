// The saved-game file (.znd): its writer and its parser, as pure functions over bytes.
//
// Layout: "X", E(header), per picture E(key + n + LF) + LF + n JPEG bytes, in SelectWait
// E("select_text:" + E(select_text) + LF) + LF, E("SETTING_END" LF), E(variables) + NUL.
// E() is the letter-pair encoding; each piece is encoded on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/letterpair.h"

namespace vesk::savegame {

// Saved games larger than this are refused unread.
constexpr size_t kMaxSavedGameBytes = size_t{64} << 20;

// The picture targets, by their keys.
enum PictureTarget : int { ScreenPicture = 0, BufferPicture = 1, MessagePicture = 2 };
const char* PictureKey(PictureTarget target);  // "bDISPLAY_IMAGE:", "bBUFFER_IMAGE:", "bMESSAAGE_BAK:"

// What the writer records.
struct SaveHeader {
    std::string script, scene, picture, bgm, wav, chara;
    int now = 0;
    int FRAME = 0, BGMLOOP = 0, WAVLOOP = 0;
    int textcolor = 0, bgtextcolor = 0, selectcolor = 0, selectbackcolor = 0, selecttextcolor = 0;
    int graphicpencolor = 0, graphicbrushcolor = 0;
    int soundfadetime = 0;
    int adv_mode = 0;
    bool waitIcon = false;  // a wait icon is active: "wait_mode:" and "wait_bmp:" are written
    int skip_mode = 0, message_exist = 0, select_x = 0, select_y = 0;
    int waitIconKind = 0;  // WaitIconKind of the current icon
    int select_now = 0, select_number = 0;
};

// The header text: key, value, LF per line, in the file's order.
std::string HeaderText(const SaveHeader& header);

// One snapshot; absent when its bytes could not be had.
struct SavedPicture {
    bool present = false;
    std::string jpeg;
};

struct SaveContents {
    SaveHeader header;
    SavedPicture screen, buffer, message;
    std::string selectText;  // written only when header.adv_mode is SelectWait
    std::string variableText;
};

// The whole file.
std::string BuildSavedGame(const SaveContents& contents);
// The same bytes in pieces, in file order, each handed to write as it is made: the pictures'
// bytes are never copied into one block with the rest.
using SavedGamePieces = std::function<void(std::string_view)>;
void WriteSavedGame(const SaveContents& contents, const SavedGamePieces& write);

// The resume offset of "now:": the nearest line at or before pos whose first byte is "[" decides;
// a "[text]" line there gives its own offset, any other command line gives pos; none gives 0.
size_t ResumeOffset(const char* text, size_t size, size_t pos);

// The file name as saved: ".znd" is appended unless the extension already is ".znd" (any case).
std::string WithSavedGameExtension(std::string_view path);

// A number as the reader reads it: leading white space, an optional sign, digits; clamped to int.
int ReadNumber(std::string_view text);

// Everything a saved game holds, as read. Keys the file does not hold keep these start values.
struct LoadedGame {
    bool plain = false;
    std::string script;  // the held scenario name
    int now = 0, FRAME = 0, BGMLOOP = 0, WAVLOOP = 0, adv_mode = 0, wait_mode = 0;
    // Fields set at once by their keys; has* tells whether the key was read.
    bool hasScene = false, hasPicture = false, hasBgm = false, hasWav = false, hasChara = false;
    std::string scene, picture, bgm, wav, chara;
    struct Number {
        bool set = false;
        int value = 0;
    };
    Number textcolor, bgtextcolor, selectcolor, selectbackcolor, selecttextcolor, graphicpencolor, graphicbrushcolor,
        soundfadetime, skip_mode, select_now, select_number, message_exist, select_x, select_y;
    int waitIconKind = 0;  // 1..4 from the last valid "wait_bmp:", 0 = none
    bool hasSelectText = false;
    std::string selectText;  // decoded
    struct Picture {
        PictureTarget target;
        std::string jpeg;  // empty for n <= 0: nothing is drawn
    };
    std::vector<Picture> pictures;           // in file order
    std::vector<std::string> variableLines;  // 'name="value"' for AssignVariable
    bool settingEnd = false;
};

// One header key: its text, when the writer writes it, and where its value stands in what the
// writer records and in what the reader gives. The writer and the reader both go through
// kHeaderKeys, in its order, which is the file's.
struct HeaderKeyRow {
    enum Kind {
        Text,      // savedText / loadedText, loadedHas
        Number,    // savedNumber / loadedNumber: acts on the engine as its line is read
        Held,      // savedNumber / loadedHeld: held back until the whole file has been read
        WaitFlag,  // written as 1 / loadedHeld
        IconKind,  // savedNumber / waitIconKind, when 1..4
    };
    enum When { Always, WithWaitIcon, WithChoiceIcon };
    const char* key;
    Kind kind;
    When when;
    std::string SaveHeader::*savedText;
    int SaveHeader::*savedNumber;
    std::string LoadedGame::*loadedText;
    bool LoadedGame::*loadedHas;
    LoadedGame::Number LoadedGame::*loadedNumber;
    int LoadedGame::*loadedHeld;
};
extern const HeaderKeyRow kHeaderKeys[];
extern const size_t kHeaderKeyCount;

// The key of the choice list's text, written after the pictures in SelectWait.
constexpr const char* kSelectTextKey = "select_text:";

// Ok when the reading got to the end of the settings; Truncated for a file cut short before it.
enum class ParseResult { Ok, Truncated };

// Called as each picture has been read (the last of out.pictures), with what was read so far.
using PictureRead = std::function<void(const LoadedGame& soFar)>;

// Reads a file to its end, passing over lines it does not know. A file cut short gives what was
// read up to its end; keys it did not get to keep their start values, a picture its bytes read.
ParseResult ParseSavedGame(std::string_view bytes, LetterBases bases, LoadedGame& out,
                           const PictureRead& onPicture = PictureRead());

// The letters of an encoded file's first line (behind the "X"), for finding its letter bases.
std::string_view FirstLineLetters(std::string_view bytes);

}  // namespace vesk::savegame
