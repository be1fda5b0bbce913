#!/usr/bin/env bash
# Fails, naming the file and line, when one of the engine layer's retired names comes back.
# The engine layer speaks the project's own vocabulary (docs/conventions.md); these are the
# words it replaced. Whole words only, so plain English (position, camera, layer) is untouched.
set -euo pipefail
cd "$(dirname "$0")/.."

retired=(
  GameObject gameObject addComponent
  getComponent getComponents getComponentInChildren getComponentsInChildren
  getComponentInParent getComponentsInParent
  findObjectOfType findObjectsOfType findWithTag findAllWithTag findGameObjectsWithTag
  onUpdate onLateUpdate onFixedUpdate onGui onAwake onTriggerEnter onCollisionEnter onDestroy
  lateUpdate fixedUpdate
  lossyScale eulerAngles localEulerAngles setPositionAndRotation
  transformPoint inverseTransformPoint transformDirection inverseTransformDirection
  activeSelf activeInHierarchy isActiveAndEnabled compareTag sendMessage sendMessageUpwards
  instantiate destroyImmediate invokeRepeating cancelInvoke isInvoking
  deltaTime unscaledDeltaTime fixedDeltaTime fixedTime realtimeSinceStartup maximumDeltaTime
  getKey getKeyDown getKeyUp getButton getButtonDown getButtonUp getAxis getAxisRaw
  getMouseButton getMouseButtonDown getMouseButtonUp
  Rigidbody attachedRigidbody isKinematic useGravity ForceMode RaycastHit kDefaultRaycastLayers
  clearFlags CameraClearFlags Skybox SolidColor RenderSettings NavMeshAgent
  anchorMin anchorMax anchoredPosition sizeDelta
  prefab prefabs Prefab MonoBehaviour
)
folders=(src tests assets docs bench fuzz/targets tools)

pattern="\\b($(IFS='|'; echo "${retired[*]}"))\\b"
if hits=$(grep -rnPI --exclude-dir=__pycache__ "$pattern" "${folders[@]}" README.md CMakeLists.txt); then
  echo "check_names: retired engine names are back (use the words in docs/conventions.md):" >&2
  echo "$hits" >&2
  exit 1
fi
if hits=$(grep -rnPIi "\\b(unity|unreal|godot)\\b|\\bIgnore Raycast\\b" "${folders[@]}" README.md); then
  echo "check_names: another engine is named:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "check_names: none of the retired names found"
