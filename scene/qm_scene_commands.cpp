/*
 * Finds a book command by name, reads its arguments in the order its table entry gives, and
 * measures GBK text without splitting characters. A caller looks up the command first and passes
 * the entry on with the reader, which moves forward with each argument. The text functions share
 * one lead-byte rule, which the dialog box also uses for its lines.
 */
#include "qm_scene_commands.h"

#include <cstring>

// Names are compared byte for byte, so spellings such as "FblSetSpeekerName" and "FblHidetCG" must
// stay as they are. The longest argument list has six letters, the limit of QM_SceneArgs; reading
// stops there.
const QM_SceneCommand QM_SCENE_COMMANDS[QM_SCENE_COMMAND_COUNT] = {
    {QM_CMD_SET_ROLE, "FblSetRole", "is", false},
    {QM_CMD_PAUSE, "FblPause", "", true},
    {QM_CMD_ROLE_SAID, "FblRoleSaid", "is", true},
    {QM_CMD_SHOW_ROLE, "FblShowRole", "i", false},
    {QM_CMD_HIDE_ROLE, "FblHideRole", "i", false},
    {QM_CMD_SET_GROUND, "FblSetGround", "s", false},
    {QM_CMD_SET_SPEAKER_NAME, "FblSetSpeekerName", "s", false},
    {QM_CMD_SET_CG, "FblSetCG", "s", false},
    {QM_CMD_HIDE_CG, "FblHidetCG", "", false},
    {QM_CMD_ADD_BOARD, "FblAddAnimationBoard", "iissii", false},
    {QM_CMD_REMOVE_BOARD, "FblRemoveAnimationBoard", "i", false},
    {QM_CMD_ADD_CG_TO_ALBUM, "FblAddCgToAlbum", "s", false},
    {QM_CMD_SET_BRANCH, "FblSetBranch", "iss", false},
    {QM_CMD_SHOW_BRANCH, "FblShowBranch", "", false},
    {QM_CMD_CLOSE_BRANCH, "FblCloseBranch", "", false},
    {QM_CMD_SWITCH_STUFF, "FblSwitchStuff", "s", true},
    {QM_CMD_SET_BGM, "FblSetBGM", "s", false},
    {QM_CMD_SET_SE, "FblSetSE", "s", false},
    {QM_CMD_ACCEPT_REWARD, "FblAcceptReward", "s", false},
};

const QM_SceneCommand* QM_FindSceneCommand(const char* name) {
    if (!name) return nullptr;
    for (const QM_SceneCommand& c : QM_SCENE_COMMANDS)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

bool QM_ReadSceneArgs(FblReader& r, const QM_SceneCommand& command, QM_SceneArgs& out) {
    // Only the count is reset: in a reused `out`, entries from `count` on may hold older values.
    out.count = 0;
    for (const char* k = command.args; *k && out.count < QM_SCENE_MAX_ARGS; ++k) {
        const int i = out.count;
        if (*k == 'i') {
            if (!r.readInt(&out.number[i])) return false;
        } else {
            const char* s = r.readStringField();
            if (!s) return false;
            out.text[i] = s;
        }
        out.end[i] = r.pos;
        ++out.count;
    }
    return true;
}

namespace {

bool isLeadByte(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

// With "A" and two two-byte characters, length 5 and limit 4, the walk goes 0, 1, 3 and stops,
// since 5 would pass the limit; the result is 3.
int32_t QM_WholeCharacters(const char* text, int32_t length, int32_t limit) {
    if (limit > length) limit = length;
    int32_t i = 0;
    while (i < limit) {
        int32_t step = isLeadByte((uint8_t)text[i]) && i + 1 < length ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

int32_t QM_SpokenBytesShown(const char* text, int32_t length) {
    if (!text || length <= 0) return 0;
    int32_t first = QM_WholeCharacters(text, length, QM_SPOKEN_TEXT_MAX / 2);
    return first + QM_WholeCharacters(text + first, length - first, QM_SPOKEN_TEXT_MAX - first);
}

// Walks from the start because a second byte can also lie in the lead range: in B0 A1 the final A1
// completes a character, while "A" followed by B0 ends inside one.
bool QM_EndsInsideCharacter(const char* text, int32_t length) {
    if (!text || length <= 0) return false;
    // Walking whole characters, the last one is a lone lead byte.
    int32_t j = 0, last = 0;
    while (j < length) {
        last = j;
        j += isLeadByte((uint8_t)text[j]) && j + 1 < length ? 2 : 1;
    }
    return isLeadByte((uint8_t)text[last]) && last == length - 1;
}
