// The built-in texts of the replaceable strings, the replacement table and
// the level-name tables. Plain data: the code that uses the texts lives with
// the screens that show them.

#include "d_strings.h"

#include <cstddef>

// Holds the game's replaceable wording as plain pointers to literals, with a table that ties a
// lookup name to the address of its pointer. A patch changes a text by pointing the variable
// elsewhere; the literal itself is never written to. Code that reads the variable at the time of
// use therefore gets the new text, and so do the map-name tables at the end, which store addresses
// of these pointers and not the texts. All of it is constant data, ready before any code runs. A
// new text needs a variable, a table row and a matching table size.
const char *s_D_DEVSTR = "Development mode ON.\n";
// The newline is part of this text and of the one above, so whoever prints them adds none.
const char *s_D_CDROM = "Disc version: settings kept in the data folder\n";
// Stands alone: the longer questions below carry their own copy of these words, so replacing this
// one leaves them unchanged.
const char *s_PRESSKEY = "press a key.";
// Likewise separate from the questions that end in the same words.
const char *s_PRESSYN = "press y or n.";
// Stands for row 0 of endmsg, which is NULL there. This is the one quit question a patch can
// replace, since the other rows are constant and have no lookup name.
const char *s_QUITMSG =
  "leaving already?\n"
  "the outpost still needs you.";
// The blank line and the key hint belong to the text. A replacement has to bring its own hint, as
// nothing in this text refers to s_PRESSKEY.
const char *s_QSAVESPOT =
  "you haven't picked a quicksave slot yet!\n"
  "\n"
  "press a key.";
// A notice, not a question: it ends in "press a key." because there is nothing to decide.
const char *s_SAVEDEAD =
  "you can't save if you aren't playing!\n"
  "\n"
  "press a key.";
// The refusal for starting a game during a network game; s_NETEND is its counterpart for ending
// one.
const char *s_NEWGAME =
  "you can't start a new game\n"
  "while in a network game.\n"
  "\n"
  "press a key.";
// A question, so it ends in "press y or n.". The ending tells the reader which keys count and
// should fit the way the text is used.
const char *s_RESTARTLEVEL =
  "restart the level?\n"
  "\n"
  "press y or n.";
// Asks for a yes or no before the hardest skill, with the line breaks placed by hand.
const char *s_NIGHTMARE =
  "are you sure? this skill level\n"
  "isn't even remotely fair.\n"
  "\n"
  "press y or n.";
// A notice for the shareware edition, which D_GameTitle names as a title of its own.
const char *s_SWSTRING =
  "this is the shareware version of vorn.\n"
  "\n"
  "you need to order the entire trilogy.\n"
  "\n"
  "press a key.";
// The off and on texts are two full strings and not one with a word filled in, so a patch can
// reword either alone.
const char *s_MSGOFF = "Messages OFF";
const char *s_MSGON = "Messages ON";
// Ends in "press a key." while s_ENDGAME below asks for y or n: in a network game there is no
// choice to make.
const char *s_NETEND =
  "you can't end a netgame!\n"
  "\n"
  "press a key.";
const char *s_ENDGAME =
  "are you sure you want to end the game?\n"
  "\n"
  "press y or n.";
// Names only the y key, unlike the y or n questions. Its parentheses are part of the text.
const char *s_DOSY = "(press y to quit)";
// A format: the one %s is where the name of the saved game goes. New wording must keep exactly one
// %s and write any other percent sign as %%. Its table row stands near the end, away from the
// other menu texts.
const char *s_QSPROMPT =
  "quicksave over your game named\n"
  "\n"
  "'%s'?\n"
  "\n"
  "press y or n.";
// A format with one %s, under the same rule as the quicksave question above.
const char *s_QLPROMPT =
  "do you want to quickload the game named\n"
  "\n"
  "'%s'?\n"
  "\n"
  "press y or n.";
// High comes first in this pair, and the table keeps the same order.
const char *s_DETAILHI = "High detail";
const char *s_DETAILLO = "Low detail";
// Level 0 is worded as OFF, so the five texts cover levels 0 to 4.
const char *s_GAMMALVL0 = "Gamma correction OFF";
const char *s_GAMMALVL1 = "Gamma correction level 1";
const char *s_GAMMALVL2 = "Gamma correction level 2";
const char *s_GAMMALVL3 = "Gamma correction level 3";
const char *s_GAMMALVL4 = "Gamma correction level 4";
// A label for a slot without a game. The variable's name speaks of an empty string, but the text
// is not empty.
const char *s_EMPTYSTRING = "empty slot";
// The pickup texts start here. They are whole sentences, so an item's name cannot be changed in
// one place for all the texts that mention it.
const char *s_GOTARMOR = "Picked up the armor.";
const char *s_GOTMEGA = "Picked up the MegaArmor!";
const char *s_GOTHTHBONUS = "Picked up a health bonus.";
const char *s_GOTARMBONUS = "Picked up an armor bonus.";
const char *s_GOTSTIM = "Picked up a stimpack.";
// A second wording for the medikit, kept apart from the plain one below so that each can be
// replaced alone.
const char *s_GOTMEDINEED = "Picked up a medikit that you REALLY need!";
const char *s_GOTMEDIKIT = "Picked up a medikit.";
const char *s_GOTSUPER = "Supercharge!";
// Three cards and then three skulls, each in the order blue, yellow, red. That makes six, as many
// as the cards array in player_t has entries.
const char *s_GOTBLUECARD = "Picked up a blue keycard.";
const char *s_GOTYELWCARD = "Picked up a yellow keycard.";
const char *s_GOTREDCARD = "Picked up a red keycard.";
const char *s_GOTBLUESKUL = "Picked up a blue skull key.";
const char *s_GOTYELWSKUL = "Picked up a yellow skull key.";
// Spelled with a double L, unlike the blue and yellow ones. The lookup name in the table has the
// same spelling, so a patch must use it too.
const char *s_GOTREDSKULL = "Picked up a red skull key.";
// This text and the next five follow the order of powertype_t, from invulnerability to the light
// visor.
const char *s_GOTINVUL = "Invulnerability!";
const char *s_GOTBERSERK = "Berserk!";
const char *s_GOTINVIS = "Partial Invisibility";
const char *s_GOTSUIT = "Radiation Shielding Suit";
const char *s_GOTMAP = "Computer Area Map";
const char *s_GOTVISOR = "Light Amplification Visor";
// Not one of the six timed powers, so it stands after them.
const char *s_GOTMSPHERE = "MegaSphere!";
// Four kinds of ammunition, each with a small and then a large pickup, to go with the four ammo
// counters of player_t.
const char *s_GOTCLIP = "Picked up a clip.";
const char *s_GOTCLIPBOX = "Picked up a box of bullets.";
const char *s_GOTROCKET = "Picked up a rocket.";
const char *s_GOTROCKBOX = "Picked up a box of rockets.";
const char *s_GOTCELL = "Picked up an energy cell.";
const char *s_GOTCELLBOX = "Picked up an energy cell pack.";
// The 4 is fixed wording and does not follow the amount a pickup really gives.
const char *s_GOTSHELLS = "Picked up 4 shotgun shells.";
const char *s_GOTSHELLBOX = "Picked up a box of shotgun shells.";
const char *s_GOTBACKPACK = "Picked up a backpack full of ammo!";
// The weapon texts are ordered by name and not by weapon number, so they cannot be indexed by
// weapontype_t.
const char *s_GOTBFG9000 = "You got the BFG9000!  Oh, yes.";
const char *s_GOTCHAINGUN = "You got the chaingun!";
const char *s_GOTCHAINSAW = "A chainsaw!  Find some meat!";
const char *s_GOTLAUNCHER = "You got the rocket launcher!";
const char *s_GOTPLASMA = "You got the plasma gun!";
const char *s_GOTSHOTGUN = "You got the shotgun!";
const char *s_GOTSHOTGUN2 = "You got the super shotgun!";
// Key texts for switches and other objects. The order here is blue, red, yellow, which differs
// from the pickup texts above.
const char *s_PD_BLUEO = "You need a blue key to activate this object";
const char *s_PD_REDO = "You need a red key to activate this object";
const char *s_PD_YELLOWO = "You need a yellow key to activate this object";
// Says "key" without naming the kind, for doors where card and skull both count by the wording.
// The next two groups name one kind only.
const char *s_PD_BLUEK = "You need a blue key to open this door";
const char *s_PD_REDK = "You need a red key to open this door";
const char *s_PD_YELLOWK = "You need a yellow key to open this door";
// For doors that want the card of that colour.
const char *s_PD_BLUEC = "You need a blue card to open this door";
const char *s_PD_REDC = "You need a red card to open this door";
const char *s_PD_YELLOWC = "You need a yellow card to open this door";
// For doors that want the skull of that colour.
const char *s_PD_BLUES = "You need a blue skull to open this door";
const char *s_PD_REDS = "You need a red skull to open this door";
const char *s_PD_YELLOWS = "You need a yellow skull to open this door";
// The three texts from here on name no colour: any key, three keys, or all six.
const char *s_PD_ANY = "Any key will open this door";
const char *s_PD_ALL3 = "You need all three keys to open this door";
// Six is the three colours times the two kinds, card and skull.
const char *s_PD_ALL6 = "You need all six keys to open this door";
const char *s_GGSAVED = "game saved.";
// The square brackets are part of the text. s_HUSTR_MESSAGESENT further down is its counterpart
// for success.
const char *s_HUSTR_MSGU = "[Message not sent]";
// The prefix "E1M1: " is part of the text and is not built from the map number. A patch that gives
// only a new title therefore drops the prefix as well.
const char *s_HUSTR_E1M1 = "E1M1: Landing Pad";
const char *s_HUSTR_E1M2 = "E1M2: Fuel Refinery";
const char *s_HUSTR_E1M3 = "E1M3: Coolant Works";
const char *s_HUSTR_E1M4 = "E1M4: Signal Tower";
const char *s_HUSTR_E1M5 = "E1M5: Ore Crushers";
const char *s_HUSTR_E1M6 = "E1M6: Central Relay";
const char *s_HUSTR_E1M7 = "E1M7: Reactor Spire";
const char *s_HUSTR_E1M8 = "E1M8: Ostrel Deep";
// Mentioned by name in s_E1TEXT as the place the story goes on to, so a new title here should be
// matched there.
const char *s_HUSTR_E1M9 = "E1M9: Survey Station";
// The wing returns in s_E2TEXT, where something wakes below it.
const char *s_HUSTR_E2M1 = "E2M1: Quarantine Wing";
const char *s_HUSTR_E2M2 = "E2M2: Cargo Hold";
const char *s_HUSTR_E2M3 = "E2M3: Drowned Labs";
const char *s_HUSTR_E2M4 = "E2M4: Pump House";
const char *s_HUSTR_E2M5 = "E2M5: Archive Vault";
const char *s_HUSTR_E2M6 = "E2M6: Ash Gardens";
const char *s_HUSTR_E2M7 = "E2M7: The Forge";
// This gate and the fort in the next line are both named in s_E2TEXT.
const char *s_HUSTR_E2M8 = "E2M8: Gate of Cinders";
const char *s_HUSTR_E2M9 = "E2M9: The Crater Fort";
// The third episode's names fill places 18 to 26 of mapnames.
const char *s_HUSTR_E3M1 = "E3M1: Burning Fields";
const char *s_HUSTR_E3M2 = "E3M2: The Hollow Hills";
const char *s_HUSTR_E3M3 = "E3M3: Salt Caverns";
const char *s_HUSTR_E3M4 = "E3M4: Bone Market";
const char *s_HUSTR_E3M5 = "E3M5: The Choir";
const char *s_HUSTR_E3M6 = "E3M6: Furnace Halls";
const char *s_HUSTR_E3M7 = "E3M7: Sunken Temple";
// The throne here and the stairs in the next line are picked up again in s_E3TEXT.
const char *s_HUSTR_E3M8 = "E3M8: The Throne";
const char *s_HUSTR_E3M9 = "E3M9: Black Stairs";
// The last episode with names of its own; mapnames uses one shared name for the maps after it.
const char *s_HUSTR_E4M1 = "E4M1: Return to Ash";
const char *s_HUSTR_E4M2 = "E4M2: Last Light";
const char *s_HUSTR_E4M3 = "E4M3: Iron Orchard";
const char *s_HUSTR_E4M4 = "E4M4: Weeping Wall";
const char *s_HUSTR_E4M5 = "E4M5: The Drowned Keep";
const char *s_HUSTR_E4M6 = "E4M6: Hall of Mirrors";
const char *s_HUSTR_E4M7 = "E4M7: Ember Road";
// s_E4TEXT plays on this title and on the old mine of the next line.
const char *s_HUSTR_E4M8 = "E4M8: The Long Night";
const char *s_HUSTR_E4M9 = "E4M9: The Old Mine";
// These names count through from 1 without episodes, and the prefix "level 1: " is again plain
// text.
const char *s_HUSTR_1 = "level 1: Outer Gate";
const char *s_HUSTR_2 = "level 2: Supply Depot";
const char *s_HUSTR_3 = "level 3: The Trench";
const char *s_HUSTR_4 = "level 4: Pressure Point";
const char *s_HUSTR_5 = "level 5: Storm Drains";
const char *s_HUSTR_6 = "level 6: The Grinder";
const char *s_HUSTR_7 = "level 7: Twin Towers";
const char *s_HUSTR_8 = "level 8: Slag Pits";
const char *s_HUSTR_9 = "level 9: Tower of Echoes";
const char *s_HUSTR_10 = "level 10: Refuelling Dock";
const char *s_HUSTR_11 = "level 11: The Circle";
const char *s_HUSTR_12 = "level 12: Old Quarter";
const char *s_HUSTR_13 = "level 13: Market Row";
const char *s_HUSTR_14 = "level 14: Grey District";
// The citadel of s_C1TEXT, which lies ahead at that point of the story.
const char *s_HUSTR_15 = "level 15: The Citadel";
const char *s_HUSTR_16 = "level 16: Rooftops";
const char *s_HUSTR_17 = "level 17: Red Canal";
const char *s_HUSTR_18 = "level 18: Tangled Roots";
const char *s_HUSTR_19 = "level 19: The Barracks";
const char *s_HUSTR_20 = "level 20: Dark Heart";
const char *s_HUSTR_21 = "level 21: Exodus";
const char *s_HUSTR_22 = "level 22: Cinder Flats";
const char *s_HUSTR_23 = "level 23: Chasm";
const char *s_HUSTR_24 = "level 24: Barrel Yard";
const char *s_HUSTR_25 = "level 25: Blood Falls";
const char *s_HUSTR_26 = "level 26: The Pits";
const char *s_HUSTR_27 = "level 27: The Burrows";
const char *s_HUSTR_28 = "level 28: Spirit Well";
const char *s_HUSTR_29 = "level 29: River of Glass";
const char *s_HUSTR_30 = "level 30: The Last Gate";
// This level and the next are the bunker and the vault below it that s_C5TEXT and s_C6TEXT
// describe.
const char *s_HUSTR_31 = "level 31: Hidden Bunker";
const char *s_HUSTR_32 = "level 32: Vault of Ages";
// Only this set has a 33rd name. GetFirstMap searches no further than map 32, so an add-on that
// holds only this map is not found by it.
const char *s_HUSTR_33 = "level 33: Undercroft";
// A second set of 32 names, kept apart from the first so that a patch for one game does not rename
// the levels of another.
const char *s_PHUSTR_1 = "level 1: Watch Post";
const char *s_PHUSTR_2 = "level 2: Frozen Docks";
const char *s_PHUSTR_3 = "level 3: The Bellows";
const char *s_PHUSTR_4 = "level 4: Hanging Gardens";
const char *s_PHUSTR_5 = "level 5: Glass Works";
const char *s_PHUSTR_6 = "level 6: Cistern";
const char *s_PHUSTR_7 = "level 7: Foundry";
const char *s_PHUSTR_8 = "level 8: Sorrow Gate";
// Named in s_P2TEXT together with the low road of level 16.
const char *s_PHUSTR_9 = "level 9: Bell Tower";
const char *s_PHUSTR_10 = "level 10: Quarry";
const char *s_PHUSTR_11 = "level 11: Moth House";
const char *s_PHUSTR_12 = "level 12: Lanterns";
const char *s_PHUSTR_13 = "level 13: Twisting Stair";
const char *s_PHUSTR_14 = "level 14: The Hoard";
// Named in s_P3TEXT, where its bearer flees into the warrens of level 20.
const char *s_PHUSTR_15 = "level 15: Crown of Thorns";
const char *s_PHUSTR_16 = "level 16: Low Road";
const char *s_PHUSTR_17 = "level 17: Smoke Stacks";
const char *s_PHUSTR_18 = "level 18: Observatory";
const char *s_PHUSTR_19 = "level 19: Copper Mill";
const char *s_PHUSTR_20 = "level 20: The Warrens";
const char *s_PHUSTR_21 = "level 21: Ruined Abbey";
const char *s_PHUSTR_22 = "level 22: Pale Marsh";
const char *s_PHUSTR_23 = "level 23: The Spindle";
const char *s_PHUSTR_24 = "level 24: Drum Hall";
const char *s_PHUSTR_25 = "level 25: The Sluice";
const char *s_PHUSTR_26 = "level 26: Ivory Keep";
const char *s_PHUSTR_27 = "level 27: Sealed Court";
const char *s_PHUSTR_28 = "level 28: Sunless Sea";
const char *s_PHUSTR_29 = "level 29: Tide Gate";
// Also the name of the place in the edition's title, which D_GameTitle holds as a separate
// literal.
const char *s_PHUSTR_30 = "level 30: Kastelia";
// The cellar and the oubliette of the next line are the settings of s_P5TEXT and s_P6TEXT.
const char *s_PHUSTR_31 = "level 31: Lost Cellar";
const char *s_PHUSTR_32 = "level 32: The Oubliette";
// A third set of 32 names, for the mission whose title is about Rux Station.
const char *s_THUSTR_1 = "level 1: Airlock";
const char *s_THUSTR_2 = "level 2: Dust Bowl";
const char *s_THUSTR_3 = "level 3: Reservoir";
const char *s_THUSTR_4 = "level 4: Switchyard";
const char *s_THUSTR_5 = "level 5: The Annex";
const char *s_THUSTR_6 = "level 6: Cooling Towers";
const char *s_THUSTR_7 = "level 7: Pipeline";
const char *s_THUSTR_8 = "level 8: Control Deck";
const char *s_THUSTR_9 = "level 9: Turbine Hall";
const char *s_THUSTR_10 = "level 10: Sewer Works";
const char *s_THUSTR_11 = "level 11: Loading Bay";
const char *s_THUSTR_12 = "level 12: The Silos";
const char *s_THUSTR_13 = "level 13: Rail Yard";
const char *s_THUSTR_14 = "level 14: Breakwater";
const char *s_THUSTR_15 = "level 15: Signal Fire";
const char *s_THUSTR_16 = "level 16: Smelter";
const char *s_THUSTR_17 = "level 17: Catacombs";
const char *s_THUSTR_18 = "level 18: Mess Hall";
const char *s_THUSTR_19 = "level 19: The Arena";
// s_T3TEXT uses this name for the place that lies beyond the arena of level 19.
const char *s_THUSTR_20 = "level 20: Rux Prime";
const char *s_THUSTR_21 = "level 21: Command Post";
const char *s_THUSTR_22 = "level 22: Dry Dock";
const char *s_THUSTR_23 = "level 23: Old Harbour";
const char *s_THUSTR_24 = "level 24: Clock Tower";
const char *s_THUSTR_25 = "level 25: Sand Sea";
const char *s_THUSTR_26 = "level 26: The Maze";
const char *s_THUSTR_27 = "level 27: Rust Belt";
const char *s_THUSTR_28 = "level 28: Gauntlet";
const char *s_THUSTR_29 = "level 29: Core Shaft";
const char *s_THUSTR_30 = "level 30: Home Again";
// The hangar and the bunker below it are described in s_T5TEXT and s_T6TEXT.
const char *s_THUSTR_31 = "level 31: Secret Hangar";
const char *s_THUSTR_32 = "level 32: Sunken Bunker";
// The ready-made chat lines. Ten variables are numbered 1 to 9 and then 0, as digit keys lie on a
// keyboard.
const char *s_HUSTR_CHATMACRO1 = "Need a hand here?";
const char *s_HUSTR_CHATMACRO2 = "Anyone out there?";
const char *s_HUSTR_CHATMACRO3 = "Watch the corners.";
const char *s_HUSTR_CHATMACRO4 = "Wait for me!";
const char *s_HUSTR_CHATMACRO5 = "Status?";
const char *s_HUSTR_CHATMACRO6 = "Fall back!";
const char *s_HUSTR_CHATMACRO7 = "Cover me, going in!";
const char *s_HUSTR_CHATMACRO8 = "Holding this position.";
const char *s_HUSTR_CHATMACRO9 = "Nope.";
// Number 0 comes last here and in the table, so position and number differ for this one: it is the
// tenth entry.
const char *s_HUSTR_CHATMACRO0 = "Stay sharp, I'm going in.";
// Five variants for talking with nobody to hear; some end without punctuation, and nothing in the
// text adds it.
const char *s_HUSTR_TALKTOSELF1 = "You mutter to yourself";
const char *s_HUSTR_TALKTOSELF2 = "Who are you talking to?";
const char *s_HUSTR_TALKTOSELF3 = "Nobody answers";
const char *s_HUSTR_TALKTOSELF4 = "You hear an echo";
const char *s_HUSTR_TALKTOSELF5 = "Talking to walls again";
const char *s_HUSTR_MESSAGESENT = "[Message sent]";
// The colon and the space after it are part of the text, so that a message can follow directly.
// There are four, as many as MAXPLAYERS.
const char *s_HUSTR_PLRGREEN = "Green: ";
const char *s_HUSTR_PLRINDIGO = "Indigo: ";
const char *s_HUSTR_PLRBROWN = "Brown: ";
const char *s_HUSTR_PLRRED = "Red: ";
// Each automap switch has an ON and an OFF text, in that order.
const char *s_AMSTR_FOLLOWON = "Follow Mode ON";
const char *s_AMSTR_FOLLOWOFF = "Follow Mode OFF";
const char *s_AMSTR_GRIDON = "Grid ON";
const char *s_AMSTR_GRIDOFF = "Grid OFF";
// No number is part of this text; one that is wanted has to be added by the code that shows it.
const char *s_AMSTR_MARKEDSPOT = "Marked Spot";
const char *s_AMSTR_MARKSCLEARED = "All Marks Cleared";
// From here to the textured mode the rows stand at the very end of the table, not beside the other
// automap texts.
const char *s_AMSTR_ROTATEON = "Rotate Mode ON";
const char *s_AMSTR_ROTATEOFF = "Rotate Mode OFF";
const char *s_AMSTR_OVERLAYON = "Overlay Mode ON";
const char *s_AMSTR_OVERLAYOFF = "Overlay Mode OFF";
const char *s_AMSTR_TEXTUREDON = "Textured Mode ON";
const char *s_AMSTR_TEXTUREDOFF = "Textured Mode OFF";
// The cheat replies start here. The table lists them in the same order as these variables.
const char *s_STSTR_MUS = "Music Change";
const char *s_STSTR_NOMUS = "IMPOSSIBLE SELECTION";
const char *s_STSTR_DQDON = "Degreelessness Mode On";
const char *s_STSTR_DQDOFF = "Degreelessness Mode Off";
// The longer ammunition cheat; the next text says outright that it gives no keys.
const char *s_STSTR_KFAADDED = "Very Happy Ammo Added";
const char *s_STSTR_FAADDED = "Ammo (no keys) Added";
const char *s_STSTR_NCON = "No Clipping Mode ON";
const char *s_STSTR_NCOFF = "No Clipping Mode OFF";
// The capital letters mark the choices: V, S, I, R, A and L. They follow the order of powertype_t,
// so a rewording should keep both the capitals and the order.
const char *s_STSTR_BEHOLD = "inVuln, Str, Inviso, Rad, Allmap, or Lite-amp";
const char *s_STSTR_BEHOLDX = "Power-up Toggled";
const char *s_STSTR_CHOPPERS = "... a ripper, how quaint";
const char *s_STSTR_CLEV = "Changing Level...";
// On and off are separate texts here too, with a small "on" and "off" unlike the automap's.
const char *s_STSTR_COMPON = "Compatibility mode on";
const char *s_STSTR_COMPOFF = "Compatibility mode off";
// A story text. The line breaks are placed by hand and an empty line parts the paragraphs; the
// last line has no newline. Its survey station and spire refer to the names of E1M9 and E1M7.
const char *s_E1TEXT =
  "The last relay on Ostrel is silent,\n"
  "and so is everything that guarded it.\n"
  "You stand in the reactor hall among\n"
  "the wreck of what came through.\n"
  "\n"
  "The survey station beyond the spire\n"
  "is still sending one word, again and\n"
  "again: deeper.\n"
  "\n"
  "You follow it down.";
// The widest line, the second, has 39 characters, a useful measure when rewording. The places it
// names are titles of this episode's maps.
const char *s_E2TEXT =
  "The crater fort is quiet at last.\n"
  "Its master lies in pieces at your feet,\n"
  "and the gate of cinders behind it has\n"
  "gone dark.\n"
  "\n"
  "But the ground keeps trembling. Far\n"
  "below the quarantine wing something\n"
  "much older is waking, and it knows\n"
  "your name.\n"
  "\n"
  "The way home leads through it.";
// Closes the third episode with the throne and the black stairs, the names of E3M8 and E3M9.
const char *s_E3TEXT =
  "The throne is empty. The thing that\n"
  "sat on it will not rise again.\n"
  "\n"
  "Black stairs lead up out of the fire.\n"
  "At the top a grey dawn waits over\n"
  "the ruined outpost, and beyond it\n"
  "the long road back to the others.\n"
  "\n"
  "You climb. Your hands have stopped\n"
  "shaking. Mostly.";
// Closes the fourth episode, the last one with a story text of its own.
const char *s_E4TEXT =
  "The long night ends in the old mine.\n"
  "The last of them burns behind you,\n"
  "and for the first time in weeks the\n"
  "wind smells of nothing but dust.\n"
  "\n"
  "Ostrel is yours again, for whatever\n"
  "that is worth. Someone will have to\n"
  "tell the families. It will be you.";
// First of six texts for the numbered levels. The outer gate is level 1, and the citadel still
// lies ahead.
const char *s_C1TEXT =
  "You are through the outer gate and\n"
  "deep into the settlement. The streets\n"
  "are empty, the lights still burn.\n"
  "\n"
  "Somewhere in the citadel ahead a\n"
  "transmitter hums. If it still works,\n"
  "the survivors can be called home.\n"
  "\n"
  "Keep moving.";
// Carries on from the transmitter of the text before, so the two have to be reworded together.
const char *s_C2TEXT =
  "The transmitter is yours. One by one\n"
  "the survivors answer and gather at\n"
  "the landing field.\n"
  "\n"
  "But the field is held by the things\n"
  "from the pits, and none of the ships\n"
  "can lift while they stand there.\n"
  "\n"
  "Someone has to clear the way.";
// The ships of the last text have left; the story turns to the pits below the city.
const char *s_C3TEXT =
  "The last ship is gone, climbing into\n"
  "a clean sky. You stayed behind.\n"
  "\n"
  "Below the city the pits open onto\n"
  "something vast and burning: the root\n"
  "of every horror you have met.\n"
  "\n"
  "You check your weapon and go down.";
// The end of the main story. The two texts after it belong to a side path, so the numbering is not
// the order in which a game shows all six.
const char *s_C4TEXT =
  "The great spawner collapses in on\n"
  "itself. Its screams fill the caverns\n"
  "and then stop.\n"
  "\n"
  "The fires die down. The ground is\n"
  "still. Far above, the survivors are\n"
  "rebuilding under a quiet sky.\n"
  "\n"
  "Time to go and join them.";
// The side path: a hidden bunker, as in the name of level 31.
const char *s_C5TEXT =
  "A hidden door, and behind it a bunker\n"
  "that should not exist. The old\n"
  "banners on its walls are older than\n"
  "the colony itself.\n"
  "\n"
  "Whoever built this knew what was\n"
  "coming. Let us see what they kept.";
// Goes on below the vault, which is the name of level 32.
const char *s_C6TEXT =
  "The bunker goes deeper still. Below\n"
  "its vault the walls turn to living\n"
  "rock, and the rock is watching.\n"
  "\n"
  "Best make this quick.";
// The same plan of four main texts and two for the side path, told with the second set of level
// names.
const char *s_P1TEXT =
  "The watch post burns behind you. The\n"
  "garrison of Kastelia has fallen, and\n"
  "whatever took it moves on toward the\n"
  "tide gate.\n"
  "\n"
  "Follow it before the gate opens.";
// Takes the player from the bell tower, level 9, to the low road, level 16.
const char *s_P2TEXT =
  "Even the bell tower could not hold\n"
  "them. The bells are silent now.\n"
  "\n"
  "The roads north are choked with their\n"
  "kind. You take the low road and keep\n"
  "your head down.";
// The warrens it sends the bearer to are level 20.
const char *s_P3TEXT =
  "The crown of thorns lies broken. Its\n"
  "bearer fled into the warrens below,\n"
  "where the city's oldest dead sleep.\n"
  "\n"
  "Let it run. There is nowhere left.";
// The end of this set's main story; the tide gate and the sunless sea are levels 29 and 28.
const char *s_P4TEXT =
  "The tide gate is shut for good. The\n"
  "sunless sea beyond it will keep what\n"
  "it swallowed.\n"
  "\n"
  "Kastelia is free. Its people will\n"
  "sing about this, badly, for years.";
// The first of this set's side texts, which starts under the cellar of level 31.
const char *s_P5TEXT =
  "Under the cellar floor a stair winds\n"
  "down into the dark. Cold air breathes\n"
  "up from it. Something below is\n"
  "patient.\n"
  "\n"
  "You are not.";
// The second, set in the oubliette of level 32.
const char *s_P6TEXT =
  "The oubliette was built to hold one\n"
  "prisoner for ever. The lock is open.\n"
  "\n"
  "Find what walked out.";
// The third set of six begins here. The control deck and the turbines are levels 8 and 9.
const char *s_T1TEXT =
  "Rux station lost power a week ago.\n"
  "The control deck is dark and the\n"
  "turbines are choked with bodies.\n"
  "\n"
  "Get the lights back on. Then find\n"
  "out who turned them off.";
// Points on to the sewer works, which is level 10.
const char *s_T2TEXT =
  "The turbines spin again. In their\n"
  "light you see how far the rot has\n"
  "spread: every level, every shaft.\n"
  "\n"
  "Down through the sewer works, then.";
// Names the arena and Rux Prime, levels 19 and 20.
const char *s_T3TEXT =
  "The arena is a graveyard of the\n"
  "things that fought in it. Beyond it\n"
  "lies the heart of Rux Prime, and the\n"
  "machine that drew them here.\n"
  "\n"
  "It is time to switch it off.";
// The end of the main story of this set, at the core shaft of level 29.
const char *s_T4TEXT =
  "The machine at the core shaft is\n"
  "slag. Rux falls quiet, and the first\n"
  "supply ship in months is on its way.\n"
  "\n"
  "You sit on the dock and wait for it.\n"
  "You have earned that much.";
// Side text for the hangar of level 31. The last word stands on a line of its own by a hand-placed
// break.
const char *s_T5TEXT =
  "The hangar was sealed from inside.\n"
  "The people who sealed it never left.\n"
  "\n"
  "What is left of them is still on\n"
  "guard.";
// Side text for the sunken bunker of level 32, the last of the story texts.
const char *s_T6TEXT =
  "Water fills the lower decks of the\n"
  "sunken bunker. Something swims in it.\n"
  "\n"
  "Hold your breath.";
// The cast names start here. The variable names and the shown names have little in common, so a
// patch has to go by the lookup name in the table.
const char *s_CC_ZOMBIE = "HOLLOW TROOPER";
const char *s_CC_SHOTGUN = "HOLLOW GUNNER";
const char *s_CC_HEAVY = "HOLLOW GUNNER HEAVY";
const char *s_CC_IMP = "CINDER FIEND";
const char *s_CC_DEMON = "GNASHER";
const char *s_CC_LOST = "WISP SKULL";
const char *s_CC_CACO = "GLOOM ORB";
const char *s_CC_HELL = "IRON KNIGHT";
const char *s_CC_BARON = "IRON LORD";
const char *s_CC_ARACH = "WEBWALKER";
const char *s_CC_PAIN = "BROOD ORB";
const char *s_CC_REVEN = "BONE STALKER";
const char *s_CC_MANCU = "BLASTBELLY";
const char *s_CC_ARCH = "PYRE SHAMAN";
const char *s_CC_SPIDER = "THE BROODMOTHER";
const char *s_CC_CYBER = "THE WARFORGE";
// The player's own entry, which closes the cast after the monsters.
const char *s_CC_HERO = "OUR HERO";
// These are names of graphics and not texts to show. A lump name has at most eight characters, and
// this one uses all eight, so a replacement must not be longer and must exist in the loaded files.
const char *s_BGFLATE1 = "FLOOR4_8";
const char *s_BGFLATE2 = "SFLR6_1";
const char *s_BGFLATE3 = "MFLR8_4";
const char *s_BGFLATE4 = "MFLR8_3";
// The numbers in these names run 06, 11, 20, 30, 15, 31, and the table keeps that order. It is not
// ascending, so look rows up by name and not by position.
const char *s_BGFLAT06 = "SLIME16";
const char *s_BGFLAT11 = "RROCK14";
const char *s_BGFLAT20 = "RROCK07";
const char *s_BGFLAT30 = "RROCK17";
const char *s_BGFLAT15 = "RROCK13";
const char *s_BGFLAT31 = "RROCK19";
// The picture's name is again a full eight characters long.
const char *s_BGCASTCALL = "BOSSBACK";
// D_VornMainSetup prints these five in order once the patches have been taken in, and skips one
// that is null or empty. They are passed as values to "%s", so a percent sign in them is printed
// as it stands.
const char *s_STARTUP1 = "";
const char *s_STARTUP2 = "";
const char *s_STARTUP3 = "";
const char *s_STARTUP4 = "";
const char *s_STARTUP5 = "";
// Holds only the base of a name: neither a slot number nor an extension is part of it.
const char *s_SAVEGAMENAME = "ostrel-savegame";

// The quit question's texts; row 0 is the replaceable s_QUITMSG.
const char *const endmsg[NUM_QUITMESSAGES] = {
  NULL,
  "the outpost's lights will\nwait for you. leave now?",
  "the reactor hums on without you.\nreally go?",
  "your watch is not over yet.\nquit anyway?",
  "somebody has to keep the gates shut.\nare you leaving them open?",
  "the corridors will be quieter,\nbut not safer. quit?",
  "leave, and the dark gets a head start.",
  "one more level would not hurt.\nstill leaving?",
  "the supply crates are still unopened.\ngo anyway?",
  "the last relay is down the hall.\nyou could finish it first.",
  "the station log will note your absence.",
  "even the drones are taking a break.\ntaking one too?",
  "the exit is closer than you think.\nthe real one, in the game.",
  "quitting saves nothing that isn't saved.\nstill sure?",
  "the night shift is yours again soon.\ngoing?",
};

// ppstr, lookup, orig
deh_strs deh_strlookup[DEH_NUMSTRLOOKUP] = {
  {&s_D_DEVSTR, "D_DEVSTR", NULL},
  {&s_D_CDROM, "D_CDROM", NULL},
  {&s_PRESSKEY, "PRESSKEY", NULL},
  {&s_PRESSYN, "PRESSYN", NULL},
  {&s_QUITMSG, "QUITMSG", NULL},
  {&s_QSAVESPOT, "QSAVESPOT", NULL},
  {&s_SAVEDEAD, "SAVEDEAD", NULL},
  {&s_NEWGAME, "NEWGAME", NULL},
  {&s_RESTARTLEVEL, "RESTARTLEVEL", NULL},
  {&s_NIGHTMARE, "NIGHTMARE", NULL},
  {&s_SWSTRING, "SWSTRING", NULL},
  {&s_MSGOFF, "MSGOFF", NULL},
  {&s_MSGON, "MSGON", NULL},
  {&s_NETEND, "NETEND", NULL},
  {&s_ENDGAME, "ENDGAME", NULL},
  {&s_DOSY, "DOSY", NULL},
  {&s_DETAILHI, "DETAILHI", NULL},
  {&s_DETAILLO, "DETAILLO", NULL},
  {&s_GAMMALVL0, "GAMMALVL0", NULL},
  {&s_GAMMALVL1, "GAMMALVL1", NULL},
  {&s_GAMMALVL2, "GAMMALVL2", NULL},
  {&s_GAMMALVL3, "GAMMALVL3", NULL},
  {&s_GAMMALVL4, "GAMMALVL4", NULL},
  {&s_EMPTYSTRING, "EMPTYSTRING", NULL},
  {&s_GOTARMOR, "GOTARMOR", NULL},
  {&s_GOTMEGA, "GOTMEGA", NULL},
  {&s_GOTHTHBONUS, "GOTHTHBONUS", NULL},
  {&s_GOTARMBONUS, "GOTARMBONUS", NULL},
  {&s_GOTSTIM, "GOTSTIM", NULL},
  {&s_GOTMEDINEED, "GOTMEDINEED", NULL},
  {&s_GOTMEDIKIT, "GOTMEDIKIT", NULL},
  {&s_GOTSUPER, "GOTSUPER", NULL},
  {&s_GOTBLUECARD, "GOTBLUECARD", NULL},
  {&s_GOTYELWCARD, "GOTYELWCARD", NULL},
  {&s_GOTREDCARD, "GOTREDCARD", NULL},
  {&s_GOTBLUESKUL, "GOTBLUESKUL", NULL},
  {&s_GOTYELWSKUL, "GOTYELWSKUL", NULL},
  {&s_GOTREDSKULL, "GOTREDSKULL", NULL},
  {&s_GOTINVUL, "GOTINVUL", NULL},
  {&s_GOTBERSERK, "GOTBERSERK", NULL},
  {&s_GOTINVIS, "GOTINVIS", NULL},
  {&s_GOTSUIT, "GOTSUIT", NULL},
  {&s_GOTMAP, "GOTMAP", NULL},
  {&s_GOTVISOR, "GOTVISOR", NULL},
  {&s_GOTMSPHERE, "GOTMSPHERE", NULL},
  {&s_GOTCLIP, "GOTCLIP", NULL},
  {&s_GOTCLIPBOX, "GOTCLIPBOX", NULL},
  {&s_GOTROCKET, "GOTROCKET", NULL},
  {&s_GOTROCKBOX, "GOTROCKBOX", NULL},
  {&s_GOTCELL, "GOTCELL", NULL},
  {&s_GOTCELLBOX, "GOTCELLBOX", NULL},
  {&s_GOTSHELLS, "GOTSHELLS", NULL},
  {&s_GOTSHELLBOX, "GOTSHELLBOX", NULL},
  {&s_GOTBACKPACK, "GOTBACKPACK", NULL},
  {&s_GOTBFG9000, "GOTBFG9000", NULL},
  {&s_GOTCHAINGUN, "GOTCHAINGUN", NULL},
  {&s_GOTCHAINSAW, "GOTCHAINSAW", NULL},
  {&s_GOTLAUNCHER, "GOTLAUNCHER", NULL},
  {&s_GOTPLASMA, "GOTPLASMA", NULL},
  {&s_GOTSHOTGUN, "GOTSHOTGUN", NULL},
  {&s_GOTSHOTGUN2, "GOTSHOTGUN2", NULL},
  {&s_PD_BLUEO, "PD_BLUEO", NULL},
  {&s_PD_REDO, "PD_REDO", NULL},
  {&s_PD_YELLOWO, "PD_YELLOWO", NULL},
  {&s_PD_BLUEK, "PD_BLUEK", NULL},
  {&s_PD_REDK, "PD_REDK", NULL},
  {&s_PD_YELLOWK, "PD_YELLOWK", NULL},
  {&s_PD_BLUEC, "PD_BLUEC", NULL},
  {&s_PD_REDC, "PD_REDC", NULL},
  {&s_PD_YELLOWC, "PD_YELLOWC", NULL},
  {&s_PD_BLUES, "PD_BLUES", NULL},
  {&s_PD_REDS, "PD_REDS", NULL},
  {&s_PD_YELLOWS, "PD_YELLOWS", NULL},
  {&s_PD_ANY, "PD_ANY", NULL},
  {&s_PD_ALL3, "PD_ALL3", NULL},
  {&s_PD_ALL6, "PD_ALL6", NULL},
  {&s_GGSAVED, "GGSAVED", NULL},
  {&s_HUSTR_MSGU, "HUSTR_MSGU", NULL},
  {&s_HUSTR_E1M1, "HUSTR_E1M1", NULL},
  {&s_HUSTR_E1M2, "HUSTR_E1M2", NULL},
  {&s_HUSTR_E1M3, "HUSTR_E1M3", NULL},
  {&s_HUSTR_E1M4, "HUSTR_E1M4", NULL},
  {&s_HUSTR_E1M5, "HUSTR_E1M5", NULL},
  {&s_HUSTR_E1M6, "HUSTR_E1M6", NULL},
  {&s_HUSTR_E1M7, "HUSTR_E1M7", NULL},
  {&s_HUSTR_E1M8, "HUSTR_E1M8", NULL},
  {&s_HUSTR_E1M9, "HUSTR_E1M9", NULL},
  {&s_HUSTR_E2M1, "HUSTR_E2M1", NULL},
  {&s_HUSTR_E2M2, "HUSTR_E2M2", NULL},
  {&s_HUSTR_E2M3, "HUSTR_E2M3", NULL},
  {&s_HUSTR_E2M4, "HUSTR_E2M4", NULL},
  {&s_HUSTR_E2M5, "HUSTR_E2M5", NULL},
  {&s_HUSTR_E2M6, "HUSTR_E2M6", NULL},
  {&s_HUSTR_E2M7, "HUSTR_E2M7", NULL},
  {&s_HUSTR_E2M8, "HUSTR_E2M8", NULL},
  {&s_HUSTR_E2M9, "HUSTR_E2M9", NULL},
  {&s_HUSTR_E3M1, "HUSTR_E3M1", NULL},
  {&s_HUSTR_E3M2, "HUSTR_E3M2", NULL},
  {&s_HUSTR_E3M3, "HUSTR_E3M3", NULL},
  {&s_HUSTR_E3M4, "HUSTR_E3M4", NULL},
  {&s_HUSTR_E3M5, "HUSTR_E3M5", NULL},
  {&s_HUSTR_E3M6, "HUSTR_E3M6", NULL},
  {&s_HUSTR_E3M7, "HUSTR_E3M7", NULL},
  {&s_HUSTR_E3M8, "HUSTR_E3M8", NULL},
  {&s_HUSTR_E3M9, "HUSTR_E3M9", NULL},
  {&s_HUSTR_E4M1, "HUSTR_E4M1", NULL},
  {&s_HUSTR_E4M2, "HUSTR_E4M2", NULL},
  {&s_HUSTR_E4M3, "HUSTR_E4M3", NULL},
  {&s_HUSTR_E4M4, "HUSTR_E4M4", NULL},
  {&s_HUSTR_E4M5, "HUSTR_E4M5", NULL},
  {&s_HUSTR_E4M6, "HUSTR_E4M6", NULL},
  {&s_HUSTR_E4M7, "HUSTR_E4M7", NULL},
  {&s_HUSTR_E4M8, "HUSTR_E4M8", NULL},
  {&s_HUSTR_E4M9, "HUSTR_E4M9", NULL},
  {&s_HUSTR_1, "HUSTR_1", NULL},
  {&s_HUSTR_2, "HUSTR_2", NULL},
  {&s_HUSTR_3, "HUSTR_3", NULL},
  {&s_HUSTR_4, "HUSTR_4", NULL},
  {&s_HUSTR_5, "HUSTR_5", NULL},
  {&s_HUSTR_6, "HUSTR_6", NULL},
  {&s_HUSTR_7, "HUSTR_7", NULL},
  {&s_HUSTR_8, "HUSTR_8", NULL},
  {&s_HUSTR_9, "HUSTR_9", NULL},
  {&s_HUSTR_10, "HUSTR_10", NULL},
  {&s_HUSTR_11, "HUSTR_11", NULL},
  {&s_HUSTR_12, "HUSTR_12", NULL},
  {&s_HUSTR_13, "HUSTR_13", NULL},
  {&s_HUSTR_14, "HUSTR_14", NULL},
  {&s_HUSTR_15, "HUSTR_15", NULL},
  {&s_HUSTR_16, "HUSTR_16", NULL},
  {&s_HUSTR_17, "HUSTR_17", NULL},
  {&s_HUSTR_18, "HUSTR_18", NULL},
  {&s_HUSTR_19, "HUSTR_19", NULL},
  {&s_HUSTR_20, "HUSTR_20", NULL},
  {&s_HUSTR_21, "HUSTR_21", NULL},
  {&s_HUSTR_22, "HUSTR_22", NULL},
  {&s_HUSTR_23, "HUSTR_23", NULL},
  {&s_HUSTR_24, "HUSTR_24", NULL},
  {&s_HUSTR_25, "HUSTR_25", NULL},
  {&s_HUSTR_26, "HUSTR_26", NULL},
  {&s_HUSTR_27, "HUSTR_27", NULL},
  {&s_HUSTR_28, "HUSTR_28", NULL},
  {&s_HUSTR_29, "HUSTR_29", NULL},
  {&s_HUSTR_30, "HUSTR_30", NULL},
  {&s_HUSTR_31, "HUSTR_31", NULL},
  {&s_HUSTR_32, "HUSTR_32", NULL},
  {&s_HUSTR_33, "HUSTR_33", NULL},
  {&s_PHUSTR_1, "PHUSTR_1", NULL},
  {&s_PHUSTR_2, "PHUSTR_2", NULL},
  {&s_PHUSTR_3, "PHUSTR_3", NULL},
  {&s_PHUSTR_4, "PHUSTR_4", NULL},
  {&s_PHUSTR_5, "PHUSTR_5", NULL},
  {&s_PHUSTR_6, "PHUSTR_6", NULL},
  {&s_PHUSTR_7, "PHUSTR_7", NULL},
  {&s_PHUSTR_8, "PHUSTR_8", NULL},
  {&s_PHUSTR_9, "PHUSTR_9", NULL},
  {&s_PHUSTR_10, "PHUSTR_10", NULL},
  {&s_PHUSTR_11, "PHUSTR_11", NULL},
  {&s_PHUSTR_12, "PHUSTR_12", NULL},
  {&s_PHUSTR_13, "PHUSTR_13", NULL},
  {&s_PHUSTR_14, "PHUSTR_14", NULL},
  {&s_PHUSTR_15, "PHUSTR_15", NULL},
  {&s_PHUSTR_16, "PHUSTR_16", NULL},
  {&s_PHUSTR_17, "PHUSTR_17", NULL},
  {&s_PHUSTR_18, "PHUSTR_18", NULL},
  {&s_PHUSTR_19, "PHUSTR_19", NULL},
  {&s_PHUSTR_20, "PHUSTR_20", NULL},
  {&s_PHUSTR_21, "PHUSTR_21", NULL},
  {&s_PHUSTR_22, "PHUSTR_22", NULL},
  {&s_PHUSTR_23, "PHUSTR_23", NULL},
  {&s_PHUSTR_24, "PHUSTR_24", NULL},
  {&s_PHUSTR_25, "PHUSTR_25", NULL},
  {&s_PHUSTR_26, "PHUSTR_26", NULL},
  {&s_PHUSTR_27, "PHUSTR_27", NULL},
  {&s_PHUSTR_28, "PHUSTR_28", NULL},
  {&s_PHUSTR_29, "PHUSTR_29", NULL},
  {&s_PHUSTR_30, "PHUSTR_30", NULL},
  {&s_PHUSTR_31, "PHUSTR_31", NULL},
  {&s_PHUSTR_32, "PHUSTR_32", NULL},
  {&s_THUSTR_1, "THUSTR_1", NULL},
  {&s_THUSTR_2, "THUSTR_2", NULL},
  {&s_THUSTR_3, "THUSTR_3", NULL},
  {&s_THUSTR_4, "THUSTR_4", NULL},
  {&s_THUSTR_5, "THUSTR_5", NULL},
  {&s_THUSTR_6, "THUSTR_6", NULL},
  {&s_THUSTR_7, "THUSTR_7", NULL},
  {&s_THUSTR_8, "THUSTR_8", NULL},
  {&s_THUSTR_9, "THUSTR_9", NULL},
  {&s_THUSTR_10, "THUSTR_10", NULL},
  {&s_THUSTR_11, "THUSTR_11", NULL},
  {&s_THUSTR_12, "THUSTR_12", NULL},
  {&s_THUSTR_13, "THUSTR_13", NULL},
  {&s_THUSTR_14, "THUSTR_14", NULL},
  {&s_THUSTR_15, "THUSTR_15", NULL},
  {&s_THUSTR_16, "THUSTR_16", NULL},
  {&s_THUSTR_17, "THUSTR_17", NULL},
  {&s_THUSTR_18, "THUSTR_18", NULL},
  {&s_THUSTR_19, "THUSTR_19", NULL},
  {&s_THUSTR_20, "THUSTR_20", NULL},
  {&s_THUSTR_21, "THUSTR_21", NULL},
  {&s_THUSTR_22, "THUSTR_22", NULL},
  {&s_THUSTR_23, "THUSTR_23", NULL},
  {&s_THUSTR_24, "THUSTR_24", NULL},
  {&s_THUSTR_25, "THUSTR_25", NULL},
  {&s_THUSTR_26, "THUSTR_26", NULL},
  {&s_THUSTR_27, "THUSTR_27", NULL},
  {&s_THUSTR_28, "THUSTR_28", NULL},
  {&s_THUSTR_29, "THUSTR_29", NULL},
  {&s_THUSTR_30, "THUSTR_30", NULL},
  {&s_THUSTR_31, "THUSTR_31", NULL},
  {&s_THUSTR_32, "THUSTR_32", NULL},
  {&s_HUSTR_CHATMACRO1, "HUSTR_CHATMACRO1", NULL},
  {&s_HUSTR_CHATMACRO2, "HUSTR_CHATMACRO2", NULL},
  {&s_HUSTR_CHATMACRO3, "HUSTR_CHATMACRO3", NULL},
  {&s_HUSTR_CHATMACRO4, "HUSTR_CHATMACRO4", NULL},
  {&s_HUSTR_CHATMACRO5, "HUSTR_CHATMACRO5", NULL},
  {&s_HUSTR_CHATMACRO6, "HUSTR_CHATMACRO6", NULL},
  {&s_HUSTR_CHATMACRO7, "HUSTR_CHATMACRO7", NULL},
  {&s_HUSTR_CHATMACRO8, "HUSTR_CHATMACRO8", NULL},
  {&s_HUSTR_CHATMACRO9, "HUSTR_CHATMACRO9", NULL},
  {&s_HUSTR_CHATMACRO0, "HUSTR_CHATMACRO0", NULL},
  {&s_HUSTR_TALKTOSELF1, "HUSTR_TALKTOSELF1", NULL},
  {&s_HUSTR_TALKTOSELF2, "HUSTR_TALKTOSELF2", NULL},
  {&s_HUSTR_TALKTOSELF3, "HUSTR_TALKTOSELF3", NULL},
  {&s_HUSTR_TALKTOSELF4, "HUSTR_TALKTOSELF4", NULL},
  {&s_HUSTR_TALKTOSELF5, "HUSTR_TALKTOSELF5", NULL},
  {&s_HUSTR_MESSAGESENT, "HUSTR_MESSAGESENT", NULL},
  {&s_HUSTR_PLRGREEN, "HUSTR_PLRGREEN", NULL},
  {&s_HUSTR_PLRINDIGO, "HUSTR_PLRINDIGO", NULL},
  {&s_HUSTR_PLRBROWN, "HUSTR_PLRBROWN", NULL},
  {&s_HUSTR_PLRRED, "HUSTR_PLRRED", NULL},
  {&s_AMSTR_FOLLOWON, "AMSTR_FOLLOWON", NULL},
  {&s_AMSTR_FOLLOWOFF, "AMSTR_FOLLOWOFF", NULL},
  {&s_AMSTR_GRIDON, "AMSTR_GRIDON", NULL},
  {&s_AMSTR_GRIDOFF, "AMSTR_GRIDOFF", NULL},
  {&s_AMSTR_MARKEDSPOT, "AMSTR_MARKEDSPOT", NULL},
  {&s_AMSTR_MARKSCLEARED, "AMSTR_MARKSCLEARED", NULL},
  {&s_STSTR_MUS, "STSTR_MUS", NULL},
  {&s_STSTR_NOMUS, "STSTR_NOMUS", NULL},
  {&s_STSTR_DQDON, "STSTR_DQDON", NULL},
  {&s_STSTR_DQDOFF, "STSTR_DQDOFF", NULL},
  {&s_STSTR_KFAADDED, "STSTR_KFAADDED", NULL},
  {&s_STSTR_FAADDED, "STSTR_FAADDED", NULL},
  {&s_STSTR_NCON, "STSTR_NCON", NULL},
  {&s_STSTR_NCOFF, "STSTR_NCOFF", NULL},
  {&s_STSTR_BEHOLD, "STSTR_BEHOLD", NULL},
  {&s_STSTR_BEHOLDX, "STSTR_BEHOLDX", NULL},
  {&s_STSTR_CHOPPERS, "STSTR_CHOPPERS", NULL},
  {&s_STSTR_CLEV, "STSTR_CLEV", NULL},
  {&s_STSTR_COMPON, "STSTR_COMPON", NULL},
  {&s_STSTR_COMPOFF, "STSTR_COMPOFF", NULL},
  {&s_E1TEXT, "E1TEXT", NULL},
  {&s_E2TEXT, "E2TEXT", NULL},
  {&s_E3TEXT, "E3TEXT", NULL},
  {&s_E4TEXT, "E4TEXT", NULL},
  {&s_C1TEXT, "C1TEXT", NULL},
  {&s_C2TEXT, "C2TEXT", NULL},
  {&s_C3TEXT, "C3TEXT", NULL},
  {&s_C4TEXT, "C4TEXT", NULL},
  {&s_C5TEXT, "C5TEXT", NULL},
  {&s_C6TEXT, "C6TEXT", NULL},
  {&s_P1TEXT, "P1TEXT", NULL},
  {&s_P2TEXT, "P2TEXT", NULL},
  {&s_P3TEXT, "P3TEXT", NULL},
  {&s_P4TEXT, "P4TEXT", NULL},
  {&s_P5TEXT, "P5TEXT", NULL},
  {&s_P6TEXT, "P6TEXT", NULL},
  {&s_T1TEXT, "T1TEXT", NULL},
  {&s_T2TEXT, "T2TEXT", NULL},
  {&s_T3TEXT, "T3TEXT", NULL},
  {&s_T4TEXT, "T4TEXT", NULL},
  {&s_T5TEXT, "T5TEXT", NULL},
  {&s_T6TEXT, "T6TEXT", NULL},
  {&s_CC_ZOMBIE, "CC_ZOMBIE", NULL},
  {&s_CC_SHOTGUN, "CC_SHOTGUN", NULL},
  {&s_CC_HEAVY, "CC_HEAVY", NULL},
  {&s_CC_IMP, "CC_IMP", NULL},
  {&s_CC_DEMON, "CC_DEMON", NULL},
  {&s_CC_LOST, "CC_LOST", NULL},
  {&s_CC_CACO, "CC_CACO", NULL},
  {&s_CC_HELL, "CC_HELL", NULL},
  {&s_CC_BARON, "CC_BARON", NULL},
  {&s_CC_ARACH, "CC_ARACH", NULL},
  {&s_CC_PAIN, "CC_PAIN", NULL},
  {&s_CC_REVEN, "CC_REVEN", NULL},
  {&s_CC_MANCU, "CC_MANCU", NULL},
  {&s_CC_ARCH, "CC_ARCH", NULL},
  {&s_CC_SPIDER, "CC_SPIDER", NULL},
  {&s_CC_CYBER, "CC_CYBER", NULL},
  {&s_CC_HERO, "CC_HERO", NULL},
  {&s_BGFLATE1, "BGFLATE1", NULL},
  {&s_BGFLATE2, "BGFLATE2", NULL},
  {&s_BGFLATE3, "BGFLATE3", NULL},
  {&s_BGFLATE4, "BGFLATE4", NULL},
  {&s_BGFLAT06, "BGFLAT06", NULL},
  {&s_BGFLAT11, "BGFLAT11", NULL},
  {&s_BGFLAT20, "BGFLAT20", NULL},
  {&s_BGFLAT30, "BGFLAT30", NULL},
  {&s_BGFLAT15, "BGFLAT15", NULL},
  {&s_BGFLAT31, "BGFLAT31", NULL},
  {&s_BGCASTCALL, "BGCASTCALL", NULL},
  {&s_STARTUP1, "STARTUP1", NULL},
  {&s_STARTUP2, "STARTUP2", NULL},
  {&s_STARTUP3, "STARTUP3", NULL},
  {&s_STARTUP4, "STARTUP4", NULL},
  {&s_STARTUP5, "STARTUP5", NULL},
  {&s_SAVEGAMENAME, "SAVEGAMENAME", NULL},
  {&s_QSPROMPT, "QSPROMPT", NULL},
  {&s_QLPROMPT, "QLPROMPT", NULL},
  {&s_AMSTR_ROTATEON, "AMSTR_ROTATEON", NULL},
  {&s_AMSTR_ROTATEOFF, "AMSTR_ROTATEOFF", NULL},
  {&s_AMSTR_OVERLAYON, "AMSTR_OVERLAYON", NULL},
  {&s_AMSTR_OVERLAYOFF, "AMSTR_OVERLAYOFF", NULL},
  {&s_AMSTR_TEXTUREDON, "AMSTR_TEXTUREDON", NULL},
  {&s_AMSTR_TEXTUREDOFF, "AMSTR_TEXTUREDOFF", NULL},
};

// The number of rows for code that walks the table. If the constant were larger than the list of
// rows, the rest would be filled with null pointers and a search by name would run into them; if
// it were smaller, the table would not compile. Rows and constant must change together.
const int deh_numstrlookup = DEH_NUMSTRLOOKUP;

// Maps past the fourth episode share one name that no patch replaces.
static const char *s_NEWLEVEL = "NEWLEVEL";

// Nine maps to an episode, so the place is (episode - 1) * 9 + map - 1: E2M3 is at 9 + 2 = 11.
// Places 36 to 44 are the nine maps of a fifth episode. An entry must be followed twice to reach
// the text, which is how it shows a replaced name.
const char **mapnames[45] = {
  &s_HUSTR_E1M1, &s_HUSTR_E1M2, &s_HUSTR_E1M3, &s_HUSTR_E1M4, &s_HUSTR_E1M5, &s_HUSTR_E1M6,
  &s_HUSTR_E1M7, &s_HUSTR_E1M8, &s_HUSTR_E1M9, &s_HUSTR_E2M1, &s_HUSTR_E2M2, &s_HUSTR_E2M3,
  &s_HUSTR_E2M4, &s_HUSTR_E2M5, &s_HUSTR_E2M6, &s_HUSTR_E2M7, &s_HUSTR_E2M8, &s_HUSTR_E2M9,
  &s_HUSTR_E3M1, &s_HUSTR_E3M2, &s_HUSTR_E3M3, &s_HUSTR_E3M4, &s_HUSTR_E3M5, &s_HUSTR_E3M6,
  &s_HUSTR_E3M7, &s_HUSTR_E3M8, &s_HUSTR_E3M9, &s_HUSTR_E4M1, &s_HUSTR_E4M2, &s_HUSTR_E4M3,
  &s_HUSTR_E4M4, &s_HUSTR_E4M5, &s_HUSTR_E4M6, &s_HUSTR_E4M7, &s_HUSTR_E4M8, &s_HUSTR_E4M9,
  &s_NEWLEVEL, &s_NEWLEVEL, &s_NEWLEVEL, &s_NEWLEVEL, &s_NEWLEVEL, &s_NEWLEVEL, &s_NEWLEVEL,
  &s_NEWLEVEL, &s_NEWLEVEL,
};

// The place is the map number less one, so level 33 is at 32. The entries must stay in level
// order, because the number in the text is not checked against the place.
const char **mapnames2[33] = {
  &s_HUSTR_1, &s_HUSTR_2, &s_HUSTR_3, &s_HUSTR_4, &s_HUSTR_5, &s_HUSTR_6, &s_HUSTR_7,
  &s_HUSTR_8, &s_HUSTR_9, &s_HUSTR_10, &s_HUSTR_11, &s_HUSTR_12, &s_HUSTR_13, &s_HUSTR_14,
  &s_HUSTR_15, &s_HUSTR_16, &s_HUSTR_17, &s_HUSTR_18, &s_HUSTR_19, &s_HUSTR_20, &s_HUSTR_21,
  &s_HUSTR_22, &s_HUSTR_23, &s_HUSTR_24, &s_HUSTR_25, &s_HUSTR_26, &s_HUSTR_27, &s_HUSTR_28,
  &s_HUSTR_29, &s_HUSTR_30, &s_HUSTR_31, &s_HUSTR_32, &s_HUSTR_33,
};

// Laid out like mapnames2 but with 32 entries, so a map number of 33 would lie past the end.
const char **mapnamesp[32] = {
  &s_PHUSTR_1, &s_PHUSTR_2, &s_PHUSTR_3, &s_PHUSTR_4, &s_PHUSTR_5, &s_PHUSTR_6, &s_PHUSTR_7,
  &s_PHUSTR_8, &s_PHUSTR_9, &s_PHUSTR_10, &s_PHUSTR_11, &s_PHUSTR_12, &s_PHUSTR_13,
  &s_PHUSTR_14, &s_PHUSTR_15, &s_PHUSTR_16, &s_PHUSTR_17, &s_PHUSTR_18, &s_PHUSTR_19,
  &s_PHUSTR_20, &s_PHUSTR_21, &s_PHUSTR_22, &s_PHUSTR_23, &s_PHUSTR_24, &s_PHUSTR_25,
  &s_PHUSTR_26, &s_PHUSTR_27, &s_PHUSTR_28, &s_PHUSTR_29, &s_PHUSTR_30, &s_PHUSTR_31,
  &s_PHUSTR_32,
};

// The same layout with 32 entries for the third set. Here too the place is the map number less
// one: level 20, Rux Prime, is at 19.
const char **mapnamest[32] = {
  &s_THUSTR_1, &s_THUSTR_2, &s_THUSTR_3, &s_THUSTR_4, &s_THUSTR_5, &s_THUSTR_6, &s_THUSTR_7,
  &s_THUSTR_8, &s_THUSTR_9, &s_THUSTR_10, &s_THUSTR_11, &s_THUSTR_12, &s_THUSTR_13,
  &s_THUSTR_14, &s_THUSTR_15, &s_THUSTR_16, &s_THUSTR_17, &s_THUSTR_18, &s_THUSTR_19,
  &s_THUSTR_20, &s_THUSTR_21, &s_THUSTR_22, &s_THUSTR_23, &s_THUSTR_24, &s_THUSTR_25,
  &s_THUSTR_26, &s_THUSTR_27, &s_THUSTR_28, &s_THUSTR_29, &s_THUSTR_30, &s_THUSTR_31,
  &s_THUSTR_32,
};
