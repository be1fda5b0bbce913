"""Writes assets/scenes/placeholder.json: the scene every mission not built yet loads."""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "scenes", "placeholder.json")
def rect(af, at, pivot, off, size):
    return {"type": "UIRect", "anchorFrom": af, "anchorTo": at, "pivot": pivot, "anchorOffset": off, "sizeAdjust": size}
def text(t, size, color, bold=False, wrap=False):
    return {"type": "Text", "text": t, "fontSize": size, "fontStyle": 1 if bold else 0, "alignment": 4, "color": color, "wrap": wrap}
scene = {"objects": [
  {"name": "Look", "components": [{"type": "LookSettings", "fog": False,
     "ambientColor": [0.3, 0.31, 0.36, 1]}]},
  {"name": "Camera", "components": [{"type": "Camera", "clearMode": 1, "backgroundColor": [0.035, 0.045, 0.065, 1]}]},
  {"name": "Placeholder", "components": [{"type": "PlaceholderScene"}]},
  {"name": "Screen", "components": [{"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 2}], "children": [
    {"name": "Card", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [1120, 600]),
        {"type": "Image", "color": [0.085, 0.1, 0.125, 0.97], "raycastTarget": True, "sprite": "textures/panel_card.png"}],
     "children": [
      {"name": "Accent", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 22], [-160, 6]),
          {"type": "Image", "color": [0.95, 0.72, 0.25, 1], "raycastTarget": False}]},
      {"name": "Title", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 52], [-80, 90]),
          text("COMING SOON", 76, [0.95, 0.72, 0.25, 1], bold=True)]},
      {"name": "Rule", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 168], [-120, 3]),
          {"type": "Image", "color": [1, 1, 1, 0.12], "raycastTarget": False}]},
      {"name": "Message", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 214], [-80, 70]),
          text("This mission is not built yet", 52, [0.94, 0.96, 1.0, 1])]},
      {"name": "Hint", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 298], [-80, 44]),
          text("Pick another mission from the list.", 32, [0.72, 0.76, 0.8, 1])]},
      {"name": "MenuButton", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -40], [420, 150]),
          {"type": "Image", "color": [0.16, 0.62, 0.34, 1], "raycastTarget": True, "sprite": "textures/panel_button.png"},
          {"type": "Button", "onClick": [{"target": "Placeholder", "component": "PlaceholderScene", "method": "BackToMenu"}],
           "clickSound": "sounds/click.wav", "pressedColor": [0.8, 0.8, 0.8, 1]}],
       "children": [{"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
           text("BACK TO MENU", 38, [1, 1, 1, 1], bold=True)]}]}
     ]}
  ]}
]}
json.dump(scene, open(OUT, 'w'), indent=1)
open(OUT, 'a').write('\n')
