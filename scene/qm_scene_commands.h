// The commands a book may use: their names in the order the scene player compares them, the
// kinds of their arguments and whether a run stops after them. The scene player and the
// scene checker both read statements through this table, so they cannot disagree.
#pragma once

#include <cstdint>
#include <string>

#include "qm_fbl.h"

enum QM_SceneCommandId : int {
    QM_CMD_SET_ROLE,
    QM_CMD_PAUSE,
    QM_CMD_ROLE_SAID,
    QM_CMD_SHOW_ROLE,
    QM_CMD_HIDE_ROLE,
    QM_CMD_SET_GROUND,
    QM_CMD_SET_SPEAKER_NAME,
    QM_CMD_SET_CG,
    QM_CMD_HIDE_CG,
    QM_CMD_ADD_BOARD,
    QM_CMD_REMOVE_BOARD,
    QM_CMD_ADD_CG_TO_ALBUM,
    QM_CMD_SET_BRANCH,
    QM_CMD_SHOW_BRANCH,
    QM_CMD_CLOSE_BRANCH,
    QM_CMD_SWITCH_STUFF,
    QM_CMD_SET_BGM,
    QM_CMD_SET_SE,
    QM_CMD_ACCEPT_REWARD,
    QM_SCENE_COMMAND_COUNT
};

struct QM_SceneCommand {
    QM_SceneCommandId id;
    const char* name;
    // One letter per argument, in order: 'i' an integer word, 's' a quoted string.
    const char* args;
    // The run stops after it, also when its arguments cannot be read.
    bool stops;
};

extern const QM_SceneCommand QM_SCENE_COMMANDS[QM_SCENE_COMMAND_COUNT];

// The command of that name (compared exactly), or null: the player skips such a statement.
const QM_SceneCommand* QM_FindSceneCommand(const char* name);

constexpr int QM_SCENE_MAX_ARGS = 6;

struct QM_SceneArgs {
    int32_t number[QM_SCENE_MAX_ARGS] = {};
    std::string text[QM_SCENE_MAX_ARGS];
    // Reader position just after each argument that was read (after an integer's terminator,
    // after a string's closing quote).
    uint32_t end[QM_SCENE_MAX_ARGS] = {};
    int count = 0;  // arguments read
};

// Reads the arguments of `command` from the reader as the player does; false at the first
// one that cannot be read (`count` tells how many were).
bool QM_ReadSceneArgs(FblReader& reader, const QM_SceneCommand& command, QM_SceneArgs& out);

// The longest prefix of at most `limit` bytes that ends on a GBK character boundary (a lead
// byte with nothing after it counts as one character).
int32_t QM_WholeCharacters(const char* text, int32_t length, int32_t limit);

// Dialog box: bytes of a spoken text the two lines show. Line 1 takes up to 46 bytes, line 2
// the rest up to 92 in all; neither splits a two-byte character (code page 936).
constexpr int QM_SPOKEN_TEXT_MAX = 92;
int32_t QM_SpokenBytesShown(const char* text, int32_t length);
// True when the text's last byte opens a two-byte character that has no second byte.
bool QM_EndsInsideCharacter(const char* text, int32_t length);
