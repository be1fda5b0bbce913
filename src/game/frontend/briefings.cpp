/*
 * Holds the mission table and hands it out whole or row by row. Row position is the lookup key:
 * missionInfo turns mission number n into index n - 1 and does not look at the row's number field,
 * so rows must stay in ascending order with no gaps. The scene is stored per row because it does
 * not follow from the number: mission 5 plays build index 7, mission 6 plays 22 and mission 7
 * plays 8. The table is constexpr and its texts are string literals, so both functions return data
 * that lasts for the whole run and needs no setup call.
 */
#include "game/frontend/briefings.h"

namespace qv::game {
namespace {

// clang-format off
constexpr std::array<MissionInfo, kMissionCount> kMissions{{
    {1, 3, "one", "Mission 1",
     "<color=red>Terrorist</color> Attack",
     "Kill the <color=white> Terrorist  </color>",
     "Intel  has  been  recieved  about  a  terrorist  planning  to  attack  the  city ,  we  have  identified  the  target , <color=red>  kill  him  before  he  takes  any  action  </color>"},
    {2, 4, "two", "Mission 2",
     "<color=red>Sniper</color> Shooter",
     "Kill the <color=white> Sniper  </color>",
     "there is an amature sniper at the top of a building, scaring  people with  his skills, <color=red> Eliminate  him  before he hurts someone  </color>"},
    {3, 5, "three", "Mission 3",
     "<color=red>Resturant</color> Incident",
     "Shoot the <color=white> Woman  </color>",
     "A  report  has  been  recieved  that  a  woman  has  stabbed  someone  in  a  resturant ,  dont  let  her  walk  away from  the  crime  scene , <color=red>  Stop  her  at  all  costs  </color>"},
    {4, 6, "four", "Mission 4",
     "Pick <color=red>Pocketer</color>",
     "Kill the <color=white> Robber  </color>",
     "A  report has been recieved about a man robbing people in the night, we have identified the criminal for you, Now all you need to do is <color=red> shoot him  </color>"},
    {5, 7, "five", "Mission 5",
     "<color=red>Cop</color> Killer",
     "Kill  the <color=white>  Cop  </color>  and <color=white> Drug  Dealer</color>",
     "A  dirty  cop  is  meeting  a  drug  dealer  in  order  to  sell  him  drugs  caught  in  a  police  raid ,  its  time  to <color=red>  clean  up  the  poilce  department  </color>"},
    {6, 22, "six", "Mission 6",
     "<color=red>Theif</color>",
     "Kill  the <color=white>  Theif  </color>",
     "A  Theif  is  running  away  on  a  bike  that  the  stole  a  bit  earlier , <color=red>  Eliminate  the  Theif  </color>  so  the  bike  can  be  returned  to  its  owner"},
    {7, 8, "seven", "Mission 7",
     "<color=red>Hostage </color>  Situation",
     "Eliminate  the <color=white>  Threat  </color>",
     "A  car  has  been  stolen  with  is  owner  in  it  as  a  hostage , <color=red>  carefully  kill  the  criminal  and  ensure  the  hostage's  security  </color>"},
    {8, 9, "eight", "Mission 8",
     "Survive",
     "<color=white> Survive  </color>  the  enemy  attack",
     "Your  location  has  been  compromised ,  enemies  are  enroute  to  your  position . <color=red>  Kill  them  all  </color>"},
    {9, 10, "nine", "Mission 9",
     "<color=red>Triple</color> Hunt",
     "Kill  all <color=white> 3  Robbers  </color>",
     "3  men  were  trying  to  break  into  a  bank  but  alarm  went  off ,  they  are  trying  to  get  away  unnoticed , <color=red>  kill  all  of  them  </color> "},
    {10, 11, "ten", "Mission 10",
     "<color=red>Cop</color>  Hunt",
     "Kill  the <color=white>  Cop  </color>  and  the <color=white>  Criminal  </color>",
     "2  curropt  police  officers  are  protecting  a  criminal ,  your  mission  is  to <color=red>  first  eliminate  the  criminal  and  then  kill  the  cops  </color>"},
    {11, 23, "eleven", "Mission 11",
     "PROTECTOR",
     "Protect  the  <color=white>  Woman  </color>",
     "a  women  has  left  the  bank  with  a  large  amount  of  money ,  she  is  being  followed  by  a  man  on  bike , <color=red>  protect  her  and  kill  the  man  </color>"},
    {12, 12, "twelve", "Mission 12",
     "Cleaning  up  the <color=red> city</color>",
     "Kill  both  <color=white>  Targets  </color>",
     "The  2  brother  in  the  car  are  the  biggest  drug  trafficers  in  the  city .  They  are  on  their  way  to  a  meeting  now , <color=red>  Eliminate  both  of  them  </color> "},
    {13, 13, "thirteen", "Mission 13",
     "<color=red>Bank</color> job",
     "Kill  all  <color=white>  3  Robbers  </color>",
     "3  men  have  robbed  the  bank  and  are  on  the  run .  You  must  <color=red>  Eliminate  them   </color>  before  they  reach  their  <color=red>  Getaway  vehicle  </color>"},
    {14, 14, "fourteen", "Mission 14",
     "Survival",
     "Kill  the  <color=white>  Attackers  </color>",
     "Some  one  has disclosed you  location  to  the  local  thugs .  they  will  try  to  kill  you , <color=red>  Survive  the  attack  </color>  and  help  is  on  the  way"},
    {15, 15, "fifteen", "Mission 15",
     "Drugs",
     "Kill  the  <color=white>  Drug  Dealer  </color>",
     "There  is a drug lord  coming  from  out  of  town ,  he  is  in  the  middle  car  of  his  caravan , <color=red>  eliminate  him  </color>  and  rid  your  city  of  his  drugs"},
    {16, 16, "sixteen", "Mission 16",
     "<color=red>Ware </color> House",
     "Kill  all  <color=white>  Guards  </color>",
     "Some  Guards  have  been  spotted  guarding  a  warehouse ,  there  must  be  something  illegal  going  on  there . <color=red>  Eliminate  the  Guards   </color>"},
    {17, 17, "seventeen", "Mission 17",
     "HITMAN",
     "Kill  the  <color=white>  Hitman  </color>",
     "We  have  recieved  intel  that  a  famous  hitman  is  coming  in  town  to  have  a  meeting ,  He  will  be  in  a <color=red>  bullet  proof  car  </color>  so  dont  attempt  to  <color=red>  kill  him  </color>  untill  he  is  out  of  the  car. "},
    {18, 18, "eighten", "Mission 18",
     "Reinforcements",
     "Kill  the  <color=white>  Sniper  </color>",
     "Reinforcements  have  arrived  on  that  warehouse  that  you  cleared  before .  this  time  enemies  are  in  greater number ,  Make  sure  to  <color=red>  Eliminate  all  of  them   </color> "},
    {19, 19, "ninteen", "Mission 19",
     "No  <color=red> Way </color>  Out",
     "Kill  the <color=white> Terrorist  </color>",
     "our  intel  tell  us  that  the  <color=red>  warehouse  </color>  is  actully  a  meeting  place  for  terrorists ,  make  sure  to  <color=red>  kill  anyone  that  comes  out   </color>  of  there"},
    {20, 20, "twenty", "Mission 20",
     "The Last <color=red>Strike</color>",
     "Kill the last <color=white> Terrorist  </color>",
     "Last of the <color=red> Terrorist  </color> is trying to make a run for his life, Let him know that <color=red> no one can escape you  </color>"},
}};
// clang-format on

}  // namespace

// Gives the table itself by const reference, so a caller can loop over it without copying, and
// element i is mission i + 1. The std::array size comes from kMissionCount, not from the rows: a
// row too many fails to compile, but raising the count without adding a row still compiles and
// leaves a last element with number 0, scene 0 and empty texts. A caller walking the whole array
// would then get that blank entry, so the count and the rows have to change together. Texts keep
// their colour tags and repeated spaces exactly as stored.
const std::array<MissionInfo, kMissionCount>& missions() {
  return kMissions;
}

// The range test comes before the index is formed because number - 1 is cast to size_t: 0 would
// become a huge index and 21 would read one element past the end. Both get nullptr instead, so a
// caller must test the result before using it. A valid number maps directly: 6 gives index 5,
// whose row has scene 22 and handler "six". The pointer refers to the static table, so it stays
// valid, may be kept or compared, and must not be deleted. The upper bound is kMissionCount, which
// also sizes the array, so the two cannot drift apart.
const MissionInfo* missionInfo(int number) {
  if (number < 1 || number > kMissionCount) return nullptr;
  return &kMissions[size_t(number - 1)];
}

}  // namespace qv::game
