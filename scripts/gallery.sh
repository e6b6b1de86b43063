#!/usr/bin/env bash
# Draws the preset gallery, docs/presets.md: every factory preset's demo phrase, rendered
# through the built bundle by zthost, as a spectrogram (sox) beside its description.
# Run after a build (cmake --build build); BUILD=dir names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
zthost=$build/host/zthost
bundle=$build/ztSynth.vst3
built=$build/vstpresets
pictures=docs/presets
page=docs/presets.md
for needed in "$zthost" "$bundle" "$built"; do
    [ -e "$needed" ] || { echo "gallery: no $needed: build first" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "gallery: sox is missing: run scripts/setup.sh" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$pictures"
rm -f "$pictures"/*.png

# "Bells & FM" / "Glass Bells" -> "bells-fm-glass-bells": safe in file names and links.
slug() {
    printf '%s' "$1" | tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9]\{1,\}/-/g' -e 's/^-//' -e 's/-$//'
}

{
    echo "# Factory presets"
    echo
    echo "Every preset below plays its category's demo phrase at 48 kHz (\`zthost render"
    echo "--preset FILE\`): chords under a melody, a bass line, a lead line or short hits, voiced"
    echo "for this instrument's note numbers (note 45 is 440 Hz). Each picture is the"
    echo "spectrogram of that render, 0 to 8 kHz over time, darker is quieter (90 dB range)."
    echo "\`scripts/gallery.sh\` redraws the page from a build; the sources are in \`presets/\`."
    echo
    echo "## Writing a preset"
    echo
    echo "A source is a TOML file: \`name\`, \`category\`, a one-line \`description\`, optionally"
    echo "\`instrument\` (the media-bay group hosts filter by, such as \`\"Synth|Synth Pad\"\`) and"
    echo "\`drone = true\` for a sound that rings on after its keys are let go. Under"
    echo "\`[settings]\` each parameter that differs from a new instance is written as its title"
    echo "and the text the editor shows for it: \`\"A: Attack\" = \"120\"\`, \`\"A: Pan\" = \"L30\"\`,"
    echo "\`\"B: AM LFO Type\" = \"Triangle\"\`, \`\"C: Envelope\" = \"On\"\`."
    echo
    echo "\`\`\`sh"
    echo "zthost preset build my.toml -o ~/.vst3/presets   # into the folder hosts read presets from"
    echo "zthost preset show saved.vstpreset > saved.toml    # any preset back into a source"
    echo "\`\`\`"
    echo
    echo "An unknown title, a text the controller cannot read or a text the editor would show"
    echo "otherwise (\`\"120.4\"\` for a time it shows as \`120\`) stops the build with the file"
    echo "and line. Envelope times are half-lives: a sound falls silent within about fifteen"
    echo "release times after its note-off."
} >"$page"

category_shown=""
count=0
while IFS=$'\t' read -r category name description file; do
    picture=$(slug "$category")-$(slug "$name").png
    wav=$scratch/render.wav
    phrase=$("$zthost" render "$bundle" --preset "$file" --rate 48000 --tail 2 -o "$wav" |
        sed -n 's/^Rendered the demo phrase (\(.*\)).*/\1/p')
    # Both channels, down to 16 kHz: the picture shows what the ear weighs most.
    sox -V1 "$wav" -n remix 1,2 rate 16k spectrogram -x 640 -y 180 -q 32 -z 90 \
        -t "$name" -c "$category, $phrase phrase" -o "$pictures/$picture"
    if [ "$category" != "$category_shown" ]; then
        printf '\n## %s\n' "$category" >>"$page"
        category_shown=$category
    fi
    printf '\n### %s\n\n%s\n\n![%s](presets/%s)\n' "$name" "$description" "$name" "$picture" >>"$page"
    count=$((count + 1))
done < <("$zthost" preset list "$built" --tsv)

echo "gallery: $count presets drawn into $page"
