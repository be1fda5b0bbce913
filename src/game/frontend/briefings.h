#pragma once
/// The twenty missions of the mission list: the handler that selects each, the scene it plays
/// and the four texts the list shows for it. Texts are fixed and not translated; they carry
/// the labels' colour markup.
#include <array>
#include <string_view>

namespace qv::game {

struct MissionInfo {
  int number;                ///< 1..20
  int scene;                 ///< build index it plays
  std::string_view handler;  ///< MainMenuScript's button handler that selects it
  std::string_view name;     ///< "Mission N"
  std::string_view title;
  std::string_view objective;
  std::string_view briefing;
};

inline constexpr int kMissionCount = 20;

/// Mission `number` (1..20); nullptr for any other number.
const MissionInfo* missionInfo(int number);
/// All twenty, in order.
const std::array<MissionInfo, kMissionCount>& missions();

}  // namespace qv::game
