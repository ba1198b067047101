#!/usr/bin/env bash
# Makes the sample sounds and the music track with sox, in both encodings the loaders read (PCM and IMA ADPCM).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A short square click, 16-bit PCM.
sox -n -r 22050 -c 1 -b 16 -e signed sounds/ui/click.wav synth 0.06 square 1800 fade 0 0.06 0.05 gain -10
# A rising two-note chime, IMA ADPCM.
sox -n -r 22050 -c 1 -b 16 -e signed "$tmp/chime.wav" synth 0.35 sine 660 sine 990 remix 1,2 : \
  synth 0.45 sine 880 sine 1320 remix 1,2 fade 0 0.45 0.3 gain -6
sox "$tmp/chime.wav" -e ima-adpcm sounds/ui/build_complete.wav
# Two explosions: brown noise with a low rumble, IMA ADPCM; and a brighter one in 8-bit PCM.
sox -n -r 22050 -c 1 -b 16 -e signed "$tmp/boom.wav" synth 0.7 brownnoise synth 0.7 sine mix 45 \
  fade 0 0.7 0.6 gain -3
sox "$tmp/boom.wav" -e ima-adpcm sounds/battle/explosion_1.wav
sox -n -r 11025 -c 1 -b 8 -e unsigned sounds/battle/explosion_2.wav synth 0.9 pinknoise fade 0 0.9 0.8 \
  lowpass 2500 gain -4
# The music track: four bars of a slow chord progression in stereo, IMA ADPCM (long enough to stream).
bars=()
for chord in "220 277.18 329.63" "196 246.94 293.66" "174.61 220 261.63" "196 246.94 311.13"; do
  notes=()
  for note in $chord; do
    sox -n -r 22050 -c 1 -b 16 -e signed "$tmp/note_$note.wav" synth 2 sine "$note" fade 0.05 2 0.4
    notes+=("$tmp/note_$note.wav")
  done
  sox -m "${notes[@]}" "$tmp/bar_${#bars[@]}.wav" remix 1v0.9 1v0.6 gain -3
  bars+=("$tmp/bar_${#bars[@]}.wav")
done
sox "${bars[@]}" "$tmp/theme.wav"
sox "$tmp/theme.wav" -e ima-adpcm media/music/theme.wav
