#!/usr/bin/env python3
"""Writes the menu scene's panels and the loading screen as templates.

    python3 tools/frontend/make_menu_templates.py      (from the repository root)

  assets/templates/frontend/menu.json      the menu: MainMenuScript on the root canvas, the
      splash, main panel, settings and quit dialogs, mode panel, mission list (under its
      backdrop FG), rifle shop with the rifles on their stand, free-cash panel, reward wheel
      and reward panel, DailyBonus, FreePanelScript, SpinningWheel, sharing buttons
  assets/templates/frontend/loading.json   the loading screen: Loading and its progress bar

Layout: the canvas follows the screen height (1080 units tall); everything essential lies in
the safe area between 4.5 % and 95.5 % of the width, and every button is at least 150 units
(13.9 % of the height, more than 48 dp on a phone) tall. The narrowest screen it is made for
is 4:3 (1440 units wide).
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "templates", "frontend")
TEX = "textures/frontend/"

WHITE = [1, 1, 1, 1]
GREY = [0.72, 0.76, 0.82, 1]
DIM = [0.52, 0.56, 0.62, 1]
GOLD = [1.0, 0.78, 0.25, 1]
RED = [0.86, 0.2, 0.17, 1]
GREEN = [0.2, 0.66, 0.33, 1]
BLUE = [0.18, 0.45, 0.78, 1]
SLATE = [0.3, 0.34, 0.42, 1]
CARD = [0.07, 0.08, 0.11, 0.92]

UL, UC, UR, ML, MC, MR, LL, LC, LR = range(9)


# ---- Building blocks ------------------------------------------------------------------------

def rect(af=(0.5, 0.5), at=None, pivot=(0.5, 0.5), off=(0, 0), size=(100, 100)):
    at = at or af
    return {"type": "UIRect", "anchorFrom": list(af), "anchorTo": list(at), "pivot": list(pivot),
            "anchorOffset": list(off), "sizeAdjust": list(size)}


def fill_rect(inset=(0, 0, 0, 0)):
    """The parent's rect less `inset` (left, top, right, bottom)."""
    l, t, r, b = inset
    return rect((0, 0), (1, 1), (0, 0), (l, t), (-(l + r), -(t + b)))


def at(anchor, pivot, off, size):
    return rect(anchor, anchor, pivot, off, size)


def node(name, ui, comps=(), children=(), active=True, **extra):
    n = {"name": name, "components": ([ui] if ui else []) + list(comps)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    n.update(extra)
    return n


def image(color=WHITE, sprite=None, raycast=False, **kw):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = TEX + sprite if "/" not in sprite else sprite
    c.update(kw)
    return c


def text(t, size, align=MC, color=WHITE, bold=False, wrap=False):
    return {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color,
            "fontStyle": 1 if bold else 0, "wrap": wrap}


def calls(*methods, target=".", component="MainMenuScript"):
    return [{"target": target, "component": component, "method": m} for m in methods]


def button(name, ui, label, on_click, color=SLATE, size=44, sprite="button.png", active=True,
           label_color=WHITE, children=(), label_name="Label"):
    kids = [node(label_name, fill_rect((12, 0, 12, 0)), [text(label, size, MC, label_color, True)])] if label else []
    return node(name, ui, [image(color, sprite, True), {"type": "Button", "onClick": on_click}],
                list(kids) + list(children), active)


def label(name, ui, t, size, align=MC, color=WHITE, bold=False, wrap=False, active=True):
    return node(name, ui, [text(t, size, align, color, bold, wrap)], active=active)


def panel_card(name, size, children, color=CARD):
    return node(name, at((0.5, 0.5), (0.5, 0.5), (0, 0), size), [image(color, "card.png", True)], children)


def shield(alpha=0.62):
    return node("Shade", fill_rect(), [image([0.01, 0.02, 0.04, alpha], None, True)])


def safe(children):
    return node("Safe", rect((0.045, 0), (0.955, 1), (0.5, 0.5), (0, 0), (0, 0)), [], children)


def plate(name, ui, caption, value_name, value, value_color=GOLD):
    return node(name, ui, [image([0.05, 0.06, 0.09, 0.78], "card.png")], [
        label("Caption", rect((0, 0), (1, 0), (0.5, 0), (0, 8), (0, 30)), caption, 24, MC, DIM, True),
        label(value_name, rect((0, 0), (1, 1), (0.5, 1), (0, -6), (0, -40)), value, 50, MC, value_color, True),
    ])


def header(title, back_method, back_label="BACK", extra=()):
    return [
        button("Back", at((0, 0), (0, 0), (0, 30), (230, 150)), back_label, calls(back_method), SLATE, 40),
        label("Title", at((0.5, 0), (0.5, 0), (0, 30), (820, 150)), title, 66, MC, WHITE, True),
    ] + list(extra)


# ---- The menu -------------------------------------------------------------------------------

MISSION_NAMES = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                 "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighten", "ninteen",
                 "twenty"]
RIFLES = [("SCOUT", "scout"), ("MARKSMAN", "marksman"), ("HUNTER", "hunter"), ("MAGNUM", "magnum")]


def splash():
    return node("SplashScreen", fill_rect(), [image([1, 1, 1, 1], "backdrop.png", True)], [
        node("Shade", fill_rect(), [image([0.0, 0.0, 0.02, 0.55])]),
        node("Ring", at((0.5, 0.42), (0.5, 0.5), (0, 0), (520, 520)), [image([1, 1, 1, 0.22], "ring.png")]),
        label("Logo", at((0.5, 0.42), (0.5, 0.5), (0, 0), (1200, 200)), "QUORVEX", 170, MC, RED, True),
        label("Tagline", at((0.5, 0.42), (0.5, 0.5), (0, 150), (1200, 70)), "ONE  SHOT.  ONE  CONTRACT.", 40, MC,
              GREY, True),
        label("Hint", at((0.5, 1), (0.5, 1), (0, -70), (1000, 60)), "Loading your contracts ...", 32, MC, DIM),
    ], active=False)


def main_panel():
    left = [
        node("Emblem", at((0, 0), (0.5, 0.5), (120, 150), (10, 10)), [], [
            node("Flare", at((0.5, 0.5), (0.5, 0.5), (0, 0), (360, 360)), [image([1, 0.62, 0.3, 0.55], "flare.png")]),
            node("Set1", at((0.5, 0.5), (0.5, 0.5), (0, 0), (230, 230)), [image([1, 1, 1, 0.75], "ring.png")]),
            node("Set2", at((0.5, 0.5), (0.5, 0.5), (0, 0), (150, 150)), [image([0.95, 0.3, 0.25, 0.9], "ring.png")]),
        ]),
        label("Title", at((0, 0), (0, 0), (250, 55), (760, 140)), "QUORVEX", 124, ML, WHITE, True),
        label("Subtitle", at((0, 0), (0, 0), (256, 185), (760, 50)), "SNIPER  CONTRACTS", 36, ML, GOLD, True),
        button("PlayButton", at((0, 0), (0, 0), (0, 320), (600, 180)), "PLAY", calls("Play"), RED, 72),
        button("FreeCashButton", at((0, 0), (0, 0), (0, 520), (600, 150)), "FREE  CASH", calls("freepanel"),
               [0.86, 0.6, 0.12, 1], 48),
        button("SettingsButton", at((0, 0), (0, 0), (0, 690), (290, 150)), "SETTINGS", calls("Settings"), SLATE, 38),
        button("QuitButton", at((0, 0), (0, 0), (310, 690), (290, 150)), "QUIT", calls("QuitButton"), SLATE, 38),
    ]
    bottom = []
    small = [("RateButton", "RATE  US", calls("RateUS")), ("MoreGamesButton", "MORE GAMES", calls("MoreGamesButton")),
             ("PrivacyButton", "PRIVACY", calls("PrivacyPolicy")),
             ("ShareButton", "SHARE", calls("ButtonShare", target="ShareButtons", component="ShareButtonScript")),
             ("TellButton", "INVITE", calls("shareText", target="ShareButtons", component="ShareNetwork"))]
    for i, (name, t, on) in enumerate(small):
        bottom.append(button(name, at((0, 1), (0, 1), (i * 255, -40), (240, 150)), t, on,
                             [0.16, 0.19, 0.25, 0.95], 28))
    right = [
        plate("CashPlate", at((1, 0), (1, 0), (0, 40), (380, 120)), "CASH", "Value", "0"),
        label("AlsoTry", at((1, 0.5), (1, 1), (0, -200), (400, 50)), "ALSO  TRY", 30, MR, DIM, True),
        button("Ad1Button", at((1, 0.5), (1, 1), (0, -20), (400, 170)), "ROOFTOP  RUNNER", calls("ad1Button"),
               [0.22, 0.35, 0.55, 1], 34),
        button("Ad2Button", at((1, 0.5), (1, 0), (0, 0), (400, 170)), "HARBOUR  PATROL", calls("ad2Button"),
               [0.2, 0.45, 0.4, 1], 34),
    ]
    return node("MainUI", fill_rect(), [image([0.9, 0.9, 0.95, 1], "backdrop.png", True)], [
        node("Gradient", fill_rect(), [image([0.0, 0.0, 0.03, 0.3])]),
        safe(left + bottom + right),
    ])


def settings_panel():
    card = panel_card("Card", (960, 700), [
        label("Title", at((0.5, 0), (0.5, 0), (0, 30), (800, 90)), "SETTINGS", 60, MC, WHITE, True),
        label("VolumeCaption", at((0, 0), (0, 0), (70, 160), (400, 60)), "VOLUME", 36, ML, GREY, True),
        node("Volume", at((0.5, 0), (0.5, 0), (0, 240), (800, 90)),
             [image([0.2, 0.23, 0.3, 1], "button.png", True),
              {"type": "Scrollbar", "handleRect": "settingsui/Card/Volume/Area/Handle", "direction": 0,
               "value": 1, "size": 0.12}],
             [node("Fill", rect((0, 0.35), (1, 0.65), (0.5, 0.5), (0, 0), (-40, 0)), [image([0.86, 0.2, 0.17, 0.6])]),
              node("Area", fill_rect((10, 0, 10, 0)), [], [
                  node("Handle", fill_rect(), [image(WHITE, "round.png")])])]),
        label("BalanceCaption", at((0, 0), (0, 0), (70, 370), (400, 60)), "BALANCE", 36, ML, GREY, True),
        label("Balance", at((1, 0), (1, 0), (-70, 370), (400, 60)), "0", 44, MR, GOLD, True),
        button("DoneButton", at((0.5, 1), (0.5, 1), (0, -40), (360, 150)), "DONE", calls("Backtomain"), GREEN, 46),
    ])
    return node("settingsui", fill_rect(), [], [shield(), card], active=False)


def quit_panel():
    card = panel_card("Card", (960, 560), [
        label("Title", at((0.5, 0), (0.5, 0), (0, 40), (860, 90)), "LEAVE  THE  GAME?", 58, MC, WHITE, True),
        label("Detail", at((0.5, 0), (0.5, 0), (0, 140), (860, 90)), "Your cash and contracts are saved.", 34, MC,
              GREY),
        button("YesButton", at((0.5, 1), (1, 1), (-20, -50), (360, 150)), "QUIT", calls("QuitMenuYesButton"), RED, 46),
        button("NoButton", at((0.5, 1), (0, 1), (20, -50), (360, 150)), "STAY", calls("QuitMenuNoButton"), GREEN, 46),
    ])
    return node("QuitUI", fill_rect(), [], [shield(), card], active=False)


def mode_panel():
    modes = [("FreeButton", "FREE  MODE", "No health, limited time", "Free"),
             ("LevelsButton", "CONTRACTS", "Twenty missions", "Levels"),
             ("SurvivalButton", "SURVIVAL", "Hold out as long as you can", "Survival")]
    cards = []
    for i, (name, title, hint, method) in enumerate(modes):
        cards.append(node(name, at((0.5, 0), (0.5, 0), ((i - 1) * 425, 215), (400, 330)),
                          [image(WHITE, "tile.png", True), {"type": "Button", "onClick": calls(method)}], [
                              node("Ring", at((0.5, 0), (0.5, 0), (0, 30), (150, 150)), [image([1, 1, 1, 0.5], "ring.png")]),
                              label("Glyph", at((0.5, 0), (0.5, 0), (0, 30), (150, 150)), ["$", "#", "+"][i], 80, MC,
                                    WHITE, True),
                              label("Name", at((0.5, 1), (0.5, 1), (0, -80), (380, 70)), title, 46, MC, WHITE, True),
                              label("Hint", at((0.5, 1), (0.5, 1), (0, -30), (380, 50)), hint, 26, MC, [0.9, 0.92, 0.95, 1]),
                          ]))
    info = node("Info", rect((0, 0), (1, 0), (0.5, 0), (0, 570), (-360, 300)), [image(CARD, "card.png")], [
        label("ModeTitle", at((0, 0), (0, 0), (40, 20), (700, 80)), "", 52, ML, WHITE, True),
        label("ModeDetails", rect((0, 0), (1, 1), (0, 0), (40, 105), (-460, -120)), "Select <color=green>Mode</color>",
              34, UL, GREY, False, True),
        label("HighScoreTitle", at((1, 0), (1, 0), (-40, 40), (360, 50)), "high score", 30, MR, DIM, True,
              active=False),
        label("FreeScore", at((1, 0), (1, 0), (-40, 100), (360, 80)), "0", 60, MR, GOLD, True),
        label("SurvivalTimer", at((1, 0), (1, 0), (-40, 100), (360, 80)), "0  sec", 60, MR, GOLD, True),
    ])
    bottom = [
        button("ModeBack", at((0, 1), (0, 1), (0, -40), (150, 150)), "<", calls("modeback"), SLATE, 70, "round.png"),
        button("ModeNextArrow", at((0, 1), (0, 1), (170, -40), (150, 150)), ">", calls("modenext"), SLATE, 70,
               "round.png"),
        button("NextButton", at((1, 1), (1, 1), (0, -40), (400, 150)), "NEXT", calls("ModeNext"), GREEN, 52,
               active=False, label_name="Caption"),
    ]
    cash = plate("CashPlate", at((1, 0), (1, 0), (0, 40), (340, 120)), "CASH", "Value", "0")
    return node("ModeUI", fill_rect(), [image([0.55, 0.55, 0.62, 1], "backdrop.png", True)], [
        node("Shade", fill_rect(), [image([0.0, 0.0, 0.03, 0.55])]),
        safe(header("SELECT  MODE", "Backfrommode", extra=[cash]) + cards + [info] + bottom),
    ], active=False)


def mission_list():
    cols, tw, th, gap = 3, 200, 160, 20
    rows = (20 + cols - 1) // cols
    tiles = []
    for n in range(1, 21):
        r, c = (n - 1) // cols, (n - 1) % cols
        kids = [
            node("Selected", fill_rect((-6, -6, -6, -6)), [image([1, 0.78, 0.25, 1], "button.png")], active=False),
            node("Face", fill_rect(), [image(WHITE, "tile.png")]),
            label("Caption", at((0.5, 0), (0.5, 0), (0, 14), (190, 34)), "MISSION", 24, MC, [0.92, 0.94, 0.97, 1], True),
            label("Number", rect((0, 0), (1, 1), (0.5, 1), (0, -10), (0, -50)), str(n), 64, MC, WHITE, True),
        ]
        if n >= 2:
            kids.append(node("Lock", at((1, 1), (1, 1), (-6, -6), (48, 48)), [image([1, 1, 1, 1], "lock.png")]))
        # The button's tint goes on the Face image (the script tints `buttons`).
        tiles.append(node("Mission%d" % n, at((0, 0), (0, 0), (c * (tw + gap), r * (th + gap)), (tw, th)),
                          [image([1, 1, 1, 0], None, True), {"type": "Button", "onClick": calls(MISSION_NAMES[n - 1]),
                                                              "targetGraphic": "FG/LevelsUI/Safe/List/Content/Mission%d/Face" % n}],
                          kids))
    content_h = rows * th + (rows - 1) * gap
    lst = node("List", at((0, 0), (0, 0), (0, 215), (cols * tw + (cols - 1) * gap, 825)),
               [image([0, 0, 0, 0.001], None, True),
                {"type": "ScrollView", "content": "FG/LevelsUI/Safe/List/Content", "horizontal": False,
                 "vertical": True}],
               [node("Content", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, content_h)), [], tiles)])
    x0 = cols * tw + (cols - 1) * gap + 40
    brief = node("Briefing", rect((0, 0), (1, 1), (0, 0), (x0, 215), (-x0, -255)), [image(CARD, "card.png")], [
        label("LevelName", at((0, 0), (0, 0), (40, 24), (500, 50)), "Select level", 32, ML, GOLD, True),
        label("LevelTitle", rect((0, 0), (1, 0), (0, 0), (40, 74), (-80, 80)), "Select level", 56, ML, WHITE, True),
        node("ObjectiveStrip", rect((0, 0), (1, 0), (0, 0), (40, 170), (-80, 92)), [image([0.55, 0.12, 0.1, 0.55],
                                                                                          "button.png")], [
            label("SubLevelText", fill_rect((20, 4, 20, 4)), "Choose a contract from the list", 30, ML, GREY, True,
                  True)]),
        label("LevelDetails", rect((0, 0), (1, 1), (0, 0), (40, 286), (-80, -476)), "Select level", 31, UL, GREY,
              False, True),
        button("PreviousButton", at((0, 1), (0, 1), (30, -30), (150, 150)), "<", calls("LevelCounterPrevious"), SLATE,
               70, "round.png"),
        button("NextButton", at((0, 1), (0, 1), (200, -30), (150, 150)), ">", calls("LevelCounternext"), SLATE, 70,
               "round.png"),
        label("Ready", at((1, 1), (1, 1), (-30, -190), (420, 40)), "Choose your rifle next", 26, MR, DIM,
              active=False),
        button("PlayButton", at((1, 1), (1, 1), (-30, -30), (380, 150)), "PLAY", calls("MainPLayButton"), GREEN, 56,
               active=False),
    ])
    top = header("CONTRACTS", "backtomode", extra=[
        button("HomeButton", at((0, 0), (0, 0), (250, 30), (230, 150)), "HOME", calls("BackToMain"), SLATE, 40),
        plate("CashPlate", at((1, 0), (1, 0), (0, 40), (340, 120)), "CASH", "Value", "0"),
    ])
    levels = node("LevelsUI", fill_rect(), [], [safe(top + [lst, brief])], active=False)
    return node("FG", fill_rect(), [image([0.42, 0.42, 0.5, 1], "backdrop.png", True)], [
        node("Shade", fill_rect(), [image([0.02, 0.03, 0.06, 0.7])]),
        node("Stripes", fill_rect(), [image([1, 1, 1, 0.6], "stripe.png")]),
        levels,
    ], active=False)


def rifle_model(key, offset):
    parts = []
    for part in ["stock", "body", "barrel", "scope", "bolt", "magazine"]:
        p = {"name": part.capitalize(), "components": [{"type": "MeshRenderer",
                                                         "mesh": "models/rifles/%s_%s.mesh.json" % (key, part),
                                                         "castShadows": True}]}
        if part == "bolt":
            p["position"] = [0.0, 0.012, -0.02]
        if part == "magazine":
            p["position"] = [0.0, -0.027, 0.07]
        parts.append(p)
    return {"name": "Model", "position": offset, "rotation": [0, 90, 0], "scale": [1.05, 1.05, 1.05],
            "components": [{"type": "GunsRotation"}], "children": [
                {"name": "Pivot", "position": [0, 0, -0.25], "children": parts}]}


def shop():
    guns = []
    for i, (title, key) in enumerate(RIFLES):
        guns.append(node("Rifle%d" % (i + 1), None, [], [
            label("Name", at((0, 0), (0, 0), (0, 200), (700, 80)), title, 60, ML, WHITE, True),
            label("Number", at((0, 0), (0, 0), (0, 275), (700, 40)), "RIFLE  %d  OF  4" % (i + 1), 28, ML, DIM, True),
            rifle_model(key, [-0.5, -0.16, 3.4]),
        ], active=i == 0))
    stats = []
    for j, (field, cap) in enumerate([("Damage", "DAMAGE"), ("Range", "RANGE"), ("Shot", "FIRE  RATE"),
                                      ("Scope", "SCOPE"), ("Ptani", "HANDLING")]):
        y = 90 + j * 70
        stats += [
            label(field + "Caption", at((0, 0), (0, 0), (30, y), (200, 50)), cap, 26, ML, GREY, True),
            node(field + "Track", at((0, 0), (0, 0), (230, y + 12), (260, 26)), [image([1, 1, 1, 0.12], "button.png")], [
                node("Fill", fill_rect(), [image(GOLD, "button.png", imageType=1, fillMethod=0, fillOrigin=0)])]),
        ]
    stats_card = node("Stats", at((1, 0), (1, 0), (0, 200), (520, 460)), [image(CARD, "card.png")], [
        label("Title", at((0, 0), (0, 0), (30, 20), (460, 60)), "STATS", 34, ML, WHITE, True)] + stats)
    price = node("PricePlate", at((1, 0), (1, 0), (0, 675), (520, 80)), [image([0.05, 0.06, 0.09, 0.8], "card.png")], [
        label("Caption", at((0, 0.5), (0, 0.5), (30, 0), (200, 60)), "PRICE  $", 30, ML, DIM, True),
        label("Price", at((1, 0.5), (1, 0.5), (-30, 0), (280, 60)), "0", 44, MR, GOLD, True),
    ])
    # The action button is always there; `buybtn` is its glow (an action is waiting) and
    # `selectbtn` the ribbon on the play button (the rifle taken into play).
    action = node("ActionButton", at((1, 0), (1, 0), (0, 775), (520, 150)), [
        image([1, 1, 1, 0], None, True), {"type": "Button", "onClick": calls("Buy", target="gunsui",
                                                                            component="GunsUnlock"),
                                          "targetGraphic": "gunsui/Safe/ActionButton/BuyStyle"}], [
        node("Glow", fill_rect((-8, -8, -8, -8)), [image([1, 0.85, 0.4, 0.55], "button.png")], active=False),
        node("BuyStyle", fill_rect(), [image(GREEN, "button.png")]),
        node("SelectStyle", fill_rect(), [image(BLUE, "button.png")], ),
        label("Caption", fill_rect((12, 0, 12, 0)), "Select", 48, MC, WHITE, True),
    ])
    nav = [
        button("PreviousButton", at((0, 1), (0, 1), (0, -40), (150, 150)), "<",
               calls("Previous", target="gunsui", component="GunsUnlock"), SLATE, 70, "round.png"),
        button("NextButton", at((0, 1), (0, 1), (170, -40), (150, 150)), ">",
               calls("Next", target="gunsui", component="GunsUnlock"), SLATE, 70, "round.png"),
        button("PlayButton", at((0, 1), (0, 1), (340, -40), (400, 150)), "PLAY",
               calls("FinallyPLay", target="gunsui", component="GunsUnlock"), RED, 60, children=[
                   node("Equipped", at((0.5, 0), (0.5, 1), (0, -6), (300, 50)),
                        [image([0.12, 0.16, 0.22, 0.95], "button.png")],
                        [label("Caption", fill_rect(), "EQUIPPED", 28, MC, [0.6, 0.9, 0.65, 1], True)],
                        active=False)]),
    ]
    getcash = node("GetcashPanel", fill_rect(), [], [shield(0.7), panel_card("Card", (900, 520), [
        label("Title", at((0.5, 0), (0.5, 0), (0, 40), (800, 80)), "NOT  ENOUGH  CASH", 54, MC, WHITE, True),
        label("Detail", at((0.5, 0), (0.5, 0), (0, 140), (800, 120)),
              "Complete contracts or claim free cash in the main menu to afford this rifle.", 32, MC, GREY, False, True),
        button("OkButton", at((0.5, 1), (0.5, 1), (0, -40), (360, 150)), "OK",
               calls("back", target="gunsui", component="GunsUnlock"), GREEN, 48),
    ])], active=False)
    top = header("ARMORY", "GunsBack", extra=[plate("CashPlate", at((1, 0), (1, 0), (0, 40), (340, 120)), "CASH",
                                                     "Value", "0")])
    gunsunlock = {"type": "GunsUnlock", "gun1": "gunsui/Safe/Rifle1", "gun2": "gunsui/Safe/Rifle2",
                  "gun3": "gunsui/Safe/Rifle3", "gun4": "gunsui/Safe/Rifle4",
                  "Buytext": "gunsui/Safe/ActionButton/Caption", "price": "gunsui/Safe/PricePlate/Price",
                  "cash": "gunsui/Safe/CashPlate/Value",
                  "damage": "gunsui/Safe/Stats/DamageTrack/Fill", "range": "gunsui/Safe/Stats/RangeTrack/Fill",
                  "shot": "gunsui/Safe/Stats/ShotTrack/Fill", "scope": "gunsui/Safe/Stats/ScopeTrack/Fill",
                  "ptani": "gunsui/Safe/Stats/PtaniTrack/Fill",
                  "selected": "gunsui/Safe/ActionButton/SelectStyle", "buy": "gunsui/Safe/ActionButton/BuyStyle",
                  "selectbtn": "gunsui/Safe/PlayButton/Equipped", "buybtn": "gunsui/Safe/ActionButton/Glow",
                  "play": "gunsui/Safe/PlayButton", "GetcashPanel": "gunsui/GetcashPanel"}
    # The shop shows the lit stand of the scene's camera through its middle: no backdrop, a
    # shade at the sides only.
    return node("gunsui", fill_rect(), [gunsunlock], [
        node("SideShade", rect((0.55, 0), (1, 1), (0, 0), (0, 0), (0, 0)), [image([0.0, 0.0, 0.03, 0.35])]),
        node("TopShade", rect((0, 0), (1, 0), (0, 0), (0, 0), (0, 190)), [image([0.0, 0.0, 0.03, 0.45])]),
        safe(top + guns + [stats_card, price, action] + nav),
        getcash,
    ], active=False)


def free_panel():
    def offer(name, y, title, detail, button_name, button_label, method, component, target, color, timer_name,
              caption_name, caption):
        return node(name, rect((0, 0), (1, 0), (0.5, 0), (0, y), (-80, 170)), [image([1, 1, 1, 0.06], "button.png")], [
            label("Title", at((0, 0), (0, 0), (30, 22), (520, 60)), title, 40, ML, WHITE, True),
            label("Detail", at((0, 0), (0, 0), (30, 90), (520, 50)), detail, 28, ML, GREY),
            label(caption_name, at((1, 0.5), (1, 1), (-420, 0), (300, 44)), caption, 26, MR, DIM, True),
            label(timer_name, at((1, 0.5), (1, 0), (-420, 0), (300, 60)), "0", 44, MR, GOLD, True),
            button(button_name, at((1, 0.5), (1, 0.5), (-20, 0), (380, 150)), button_label,
                   calls(method, target=target, component=component), color, 40),
        ])

    card = panel_card("Card", (1240, 940), [
        label("Title", at((0.5, 0), (0.5, 0), (0, 24), (900, 80)), "FREE  CASH", 60, MC, WHITE, True),
        offer("Timed", 120, "+10$  BONUS", "Every 60 seconds in the menu", "StaticButton", "CLAIM  10$", "staticadd",
              "FreePanelScript", "freecashpanel", GREEN, "StaticTimer", "StaticCaption", "NEXT  IN"),
        offer("Video", 310, "+30$  VIDEO", "Watch a short video", "RewardedButton", "WATCH  30$", "ViewAd",
              "FreePanelScript", "freecashpanel", BLUE, "RewardedTimer", "RewardedCaption", "NEXT  IN"),
        offer("Wheel", 500, "REWARD  WHEEL", "One spin every 11 hours", "SpinButton", "SPIN", "spinbutton",
              "FreePanelScript", "freecashpanel", [0.86, 0.6, 0.12, 1], "SpinTimer", "SpinCaption", "UNLOCKS  IN"),
        label("HourCaption", at((0, 1), (0, 1), (40, -60), (500, 50)), "BONUS  HOUR  ENDS  IN", 26, ML, DIM, True),
        label("HourTimer", at((0, 1), (0, 1), (420, -60), (300, 50)), "", 30, ML, GREY, True),
        button("BackButton", at((1, 1), (1, 1), (-40, -30), (300, 150)), "BACK", calls("backfromfree"), SLATE, 44),
    ])
    return node("freecashpanel", fill_rect(), [
        {"type": "FreePanelScript", "spinpanel": "SPinPanel", "CashRewarded_Panel": "CashReward_Panel",
         "RewardGiven": "CashReward_Panel/Card/Message", "buttonSound": "ButtonSound"},
    ], [shield(), card], active=False)


# Segment labels: (centre angle clockwise from the top, text).
WHEEL_LABELS = [(0, "5$"), (25, "AGAIN"), (51, "10$"), (82, "X"), (113, "15$"), (144, "AGAIN"), (175, "20$"),
                (206, "X"), (237, "25$"), (268, "AGAIN"), (299, "30$"), (329.5, "X")]


def spin_panel():
    import math
    labels = []
    for ang, t in WHEEL_LABELS:
        r = 220
        x, y = r * math.sin(math.radians(ang)), -r * math.cos(math.radians(ang))
        labels.append(node("Seg%d" % int(ang), at((0.5, 0.5), (0.5, 0.5), (x, y), (150, 60)),
                           [text(t, 34 if "$" in t else 26, MC, WHITE, True)], rotation=[0, 0, -ang]))
    wheel = node("Wheel", at((0.5, 0.5), (0.5, 0.5), (-230, 40), (640, 640)),
                 [image(WHITE, "wheel.png"), {"type": "SpinningWheel", "Spinbutton": "SPinPanel/Card/SpinButton",
                                              "reward": "SPinPanel/Card/LastWin/Value",
                                              "CashReward": "CashReward_Panel/Card/Message",
                                              "CashReward_Panel": "CashReward_Panel"}], labels)
    card = panel_card("Card", (1300, 960), [
        label("Title", at((0.5, 0), (0.5, 0), (0, 20), (900, 80)), "REWARD  WHEEL", 58, MC, WHITE, True),
        wheel,
        node("Pointer", at((0.5, 0.5), (0.5, 0), (-230, 40 - 345), (80, 100)), [image(WHITE, "pointer.png")]),
        node("Hub", at((0.5, 0.5), (0.5, 0.5), (-230, 40), (110, 110)), [image([0.86, 0.2, 0.17, 1], "round.png")]),
        node("LastWin", at((1, 0.5), (1, 0.5), (-40, -120), (400, 160)), [image([1, 1, 1, 0.06], "button.png")], [
            label("Caption", at((0.5, 0), (0.5, 0), (0, 14), (380, 40)), "LAST  WIN", 26, MC, DIM, True),
            label("Value", at((0.5, 1), (0.5, 1), (0, -14), (380, 80)), "--", 60, MC, GOLD, True)]),
        button("SpinButton", at((1, 0.5), (1, 0.5), (-40, 90), (400, 170)), "SPIN",
               calls("SpinFunction", target="SPinPanel/Card/Wheel", component="SpinningWheel"), RED, 64),
        button("BackButton", at((1, 1), (1, 1), (-40, -40), (400, 150)), "BACK",
               calls("backfromSpin", target="freecashpanel", component="FreePanelScript"), SLATE, 44),
    ])
    return node("SPinPanel", fill_rect(), [], [shield(0.7), card], active=False)


def reward_panel():
    card = panel_card("Card", (960, 560), [
        node("Flare", at((0.5, 0), (0.5, 0.5), (0, 130), (340, 340)), [image([1, 0.8, 0.3, 0.7], "flare.png")]),
        label("Title", at((0.5, 0), (0.5, 0), (0, 80), (800, 100)), "CONGRATULATIONS", 60, MC, GOLD, True),
        label("Message", at((0.5, 0), (0.5, 0), (0, 200), (860, 110)), "", 38, MC, WHITE, True, True),
        button("OkButton", at((0.5, 1), (0.5, 1), (0, -40), (360, 150)), "COLLECT", calls("CashRewardExit"), GREEN, 46),
    ])
    return node("CashReward_Panel", fill_rect(), [], [shield(0.7), card], active=False)


def share_buttons():
    return node("ShareButtons", None, [
        {"type": "ShareButtonScript", "message": "Taking contracts in Quorvex. Can you make the shot?"},
        {"type": "ShareNetwork", "link": "Quorvex"},
    ])


def menu():
    locks = ["FG/LevelsUI/Safe/List/Content/Mission%d/Lock" % n for n in range(2, 21)]
    script = {
        "type": "MainMenuScript",
        "SplashScreen": "SplashScreen", "MainUI": "MainUI", "settingsui": "settingsui", "QuitUI": "QuitUI",
        "ModeUI": "ModeUI", "LevelsUI": "FG/LevelsUI", "FG": "FG", "gunsui": "gunsui",
        "freecashpanel": "freecashpanel", "CashReward_Panel": "CashReward_Panel", "SPinPanel": "SPinPanel",
        "modetitel": "ModeUI/Safe/Info/ModeTitle", "modedetails": "ModeUI/Safe/Info/ModeDetails",
        "highscoretitle": "ModeUI/Safe/Info/HighScoreTitle", "FreeScore": "ModeUI/Safe/Info/FreeScore",
        "SurvivalTimer": "ModeUI/Safe/Info/SurvivalTimer", "modefinalbuton": "ModeUI/Safe/NextButton/Caption",
        "modecash": "ModeUI/Safe/CashPlate/Value",
        "freebutton": "ModeUI/Safe/FreeButton", "levelsbutton": "ModeUI/Safe/LevelsButton",
        "survivalbutton": "ModeUI/Safe/SurvivalButton", "modetonext": "ModeUI/Safe/NextButton",
        "buttons": ["FG/LevelsUI/Safe/List/Content/Mission%d/Face" % n for n in range(1, 21)],
        "levelbuttons": ["FG/LevelsUI/Safe/List/Content/Mission%d/Selected" % n for n in range(1, 21)],
        "locks": locks,
        "levelname": "FG/LevelsUI/Safe/Briefing/LevelName", "leveldetails": "FG/LevelsUI/Safe/Briefing/LevelDetails",
        "leveltitle": "FG/LevelsUI/Safe/Briefing/LevelTitle",
        "subleveltext": "FG/LevelsUI/Safe/Briefing/ObjectiveStrip/SubLevelText",
        "levelcash": "FG/LevelsUI/Safe/CashPlate/Value",
        "LevelPLaytButton": "FG/LevelsUI/Safe/Briefing/PlayButton", "Loadlevelbtn": "FG/LevelsUI/Safe/Briefing/Ready",
        "scroll": "FG/LevelsUI/Safe/List",
        "totalcash": "settingsui/Card/Balance", "moneyy": "MainUI/Safe/CashPlate/Value",
        "volume": "settingsui/Card/Volume", "buttonSound": "ButtonSound",
        "flare": "MainUI/Safe/Emblem/Flare", "set1": "MainUI/Safe/Emblem/Set1", "set2": "MainUI/Safe/Emblem/Set2",
        "spin": "freecashpanel/Card/Wheel/SpinButton", "staticb": "freecashpanel/Card/Timed/StaticButton",
        "rewarded": "freecashpanel/Card/Video/RewardedButton",
        "spintimer": "freecashpanel/Card/Wheel/SpinTimer", "statictimer": "freecashpanel/Card/Timed/StaticTimer",
        "rewardedtimer": "freecashpanel/Card/Video/RewardedTimer",
        "spins": "freecashpanel/Card/Wheel/SpinCaption", "statics": "freecashpanel/Card/Timed/StaticCaption",
        "rewardeds": "freecashpanel/Card/Video/RewardedCaption",
    }
    root = {
        "name": "Menu",
        "components": [{"type": "Canvas", "matchWidthOrHeight": 1}, script,
                       {"type": "DailyBonus", "hrstime": "freecashpanel/Card/Wheel/SpinTimer",
                        "time": "freecashpanel/Card/HourTimer"}],
        "children": [
            {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav",
                                                     "playOnAwake": False}]},
            share_buttons(),
            main_panel(), settings_panel(), quit_panel(), mode_panel(), mission_list(), shop(), free_panel(),
            spin_panel(), reward_panel(), splash(),
        ],
    }
    return {"root": root}


def loading():
    root = {
        "name": "LoadingScreen",
        "components": [{"type": "Canvas", "matchWidthOrHeight": 1},
                       {"type": "Loading", "bar": "Safe/Bar/Fill", "percent": "Safe/Percent"}],
        "children": [
            node("Backdrop", fill_rect(), [image([0.6, 0.6, 0.68, 1], "backdrop.png", True)]),
            node("Shade", fill_rect(), [image([0.0, 0.0, 0.03, 0.55])]),
            safe([
                node("Ring", at((0.5, 0.4), (0.5, 0.5), (0, 0), (420, 420)), [image([1, 1, 1, 0.2], "ring.png")]),
                label("Logo", at((0.5, 0.4), (0.5, 0.5), (0, 0), (1200, 180)), "QUORVEX", 150, MC, RED, True),
                label("Status", at((0.5, 1), (0.5, 1), (0, -210), (1000, 60)), "PREPARING  YOUR  CONTRACT", 36, MC,
                      GREY, True),
                node("Bar", at((0.5, 1), (0.5, 1), (0, -130), (1100, 46)), [image([1, 1, 1, 0.14], "button.png")], [
                    node("Fill", fill_rect((4, 4, 4, 4)), [image(RED, "button.png", imageType=1, fillMethod=0,
                                                                   fillOrigin=0)])]),
                label("Percent", at((0.5, 1), (0.5, 1), (0, -60), (400, 60)), "0%", 36, MC, WHITE, True),
                label("Tip", at((0.5, 0.4), (0.5, 0), (0, 150), (1200, 60)),
                      "Tip:  lead a moving target and hold your breath before the shot.", 32, MC, DIM),
            ]),
        ],
    }
    return {"root": root}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, doc in [("menu.json", menu()), ("loading.json", loading())]:
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
