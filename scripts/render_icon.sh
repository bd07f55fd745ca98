#!/usr/bin/env bash
# Renders the application icon, resources/icons/app/kazhvan.svg, into the
# PNG sizes that the desktop's hicolor theme and the window icon use, and
# into the Windows icon file. The renderings are committed; run this after
# changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in rsvg-convert convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "render_icon: $tool is missing (librsvg2-bin, imagemagick)" >&2
    exit 1
  fi
done

svg=resources/icons/app/kazhvan.svg
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" "$svg" -o "resources/icons/app/kazhvan-$size.png"
done

# Windows wants the classic sizes in one file; the 256 one is stored as PNG.
ico_sizes=(16 24 32 48 64 128 256)
ico_inputs=()
for size in "${ico_sizes[@]}"; do ico_inputs+=("resources/icons/app/kazhvan-$size.png"); done
mkdir -p resources/windows
convert "${ico_inputs[@]}" resources/windows/kazhvan.ico
echo "render_icon: ${#sizes[@]} PNG sizes and resources/windows/kazhvan.ico written"
