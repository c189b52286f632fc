#pragma once

#include "twips.h"

// The main window's own controls as designed, in twips; the condition panel's places are
// panellayout's.
namespace form1design {

constexpr twips::Rect Cmd1Place{315, 90, 1320, 420};
constexpr twips::Rect CmdStartPlace{1755, 90, 1320, 420};
constexpr twips::Rect Cmd2Place{45, 4635, 870, 420};
constexpr twips::Rect MoveStart1Place{945, 4635, 1275, 420};
constexpr twips::Rect MoveStart0Place{2250, 4635, 1320, 420};
constexpr twips::Rect Text1Place{90, 5130, 3480, 1635};
constexpr twips::Rect ChkOnTopPlace{2835, 6465, 960, 240};
constexpr twips::Rect List1Place{3645, 60, 5730, 6285};
constexpr twips::Rect Label3Place{4005, 6480, 1320, 240};
constexpr twips::Rect Label5Place{5400, 6480, 1275, 240};
// While the posts are searched the progress also takes Label5's place, empty then.
constexpr twips::Rect Label3RunningPlace{4005, 6480, 2595, 240};
constexpr twips::Rect CmdSelect0Place{6660, 6405, 1320, 330};
constexpr twips::Rect CmdSelect1Place{8010, 6405, 1320, 330};
constexpr int ClientWidth = 9420;
constexpr int ClientHeight = 6825;

} // namespace form1design
