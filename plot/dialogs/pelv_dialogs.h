// The dialogs of the profile list: excluded regions (insert and the administration tree),
// delete, sort and show, and the transformations offset/align, scaling of x and y, shift and
// monitor normalisation. Each runs modally and changes the profiles only on an accepted OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/messages.h"

namespace pelv {

inline constexpr int32_t Insert_Excluded_Dialog = 121, Admin_Excluded_Dialog = 110, Delete_Profiles_Dialog = 138,
                         Sort_Dialog = 142, Show_Dialog = 119, Offset_Dialog = 105, Scale_X_Dialog = 154,
                         Scale_Y_Dialog = 152, Shift_Dialog = 143, Normalize_Dialog = 146;

// Dialog 121 with the range x1..x2 (either order): on OK the range goes to every ticked
// profile that has room (a full one is reported in the error box and skipped). status is
// true after Cancel ("Cancelled") or a refused OK, with the reason.
void Insert_Excluded_Region(float x1, float x2, bool& status, std::string& message);
// Dialog 110 until "Return": the regions as a tree, deleted one, a profile's or all at once,
// or inserted through dialog 121.
void Admin_Excluded_Regions();
// The tree of dialog 110 from the profile list: profile i as item 1000 i, its region k as
// 1000 i + k, or the child "No excluded regions" (1000 i + 1).
void Fill_Excluded_Tree();

// Dialog 138: the ticked profiles removed after a confirmation; all of them empty the list.
void Delete_Profiles();
// Dialog 142: the list sorted by temperature or by typed keys, as often as "Apply" is pressed.
void Sort_Profiles_Dialog();
// Dialog 119: which profiles and which parts of the .prf profile are drawn. Not opened
// without a profile.
void ShowProfile_Config();

// Dialogs 105, 154 and 152. selection gets one entry per loaded profile (1 chosen, 0 not).
// manual comes back true (status false, nothing changed) when the user asked to do it with
// the mouse; status is true after Cancel or a refusal, with the message.
void Offset_Align_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message);
void Scale_X_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message);
void Scale_Y_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message);
// Dialogs 143 and 146; status true after Cancel or a refusal, with the message.
void Shift_Profiles(bool& status, std::string& message);
void Normalize_Monitor_Profiles(bool& status, std::string& message);

// Dialog 147, the profile player, until it is closed: the profiles one at a time in the main
// window. Play_Open, Play_Handle (false: the dialog is to close) and Play_Close are its
// opening, one message and its closing; Play_Timer is the number of its frame timer.
inline constexpr int32_t Play_Timer = 147;
void Play_Profiles();
void Play_Open();
bool Play_Handle(const kit::Message& m);
void Play_Close();

}  // namespace pelv
