#!/usr/bin/env bash
# Synthesises every sound of the game with SoX and writes them here as small
# Ogg Vorbis files (mono, 22 050 Hz, low bitrate), which are committed.
#
#   bash assets/sounds/make_sounds.sh        (from anywhere)
#
# SoX is not a build dependency; on Debian get it with
#   sudo apt-get install sox libsox-fmt-base
# (Sweeps of triangle and sawtooth waves use ':' or '+': SoX's exponential
# sweep gives those two a large DC offset.)
# Working files are 32-bit float, so nothing clips before the last step.
# Every sound starts from plain oscillators and noise (SoX's `synth`), shaped
# with envelopes and filters, so the results are ours alone (see README.md).
# The output is the same on every run: noise comes from SoX's own generator
# with a fixed seed (-R is SoX's default repeatable mode).
set -euo pipefail

if ! command -v sox > /dev/null; then
  echo "make_sounds: SoX is missing; on Debian: sudo apt-get install sox libsox-fmt-base" >&2
  exit 1
fi

HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
RATE=22050

# raw NAME SOX-ARGS...: a working file $WORK/NAME.wav synthesised from nothing.
raw() {
  local name="$1"
  shift
  sox -R -n -r "$RATE" -c 1 -e floating-point -b 32 "$WORK/$name.wav" "$@"
}

# finish NAME PEAK_DB [QUALITY]: take out any DC offset, normalise the working
# file to its peak level (dBFS, negative) and encode it into the sounds folder.
finish() {
  local name="$1" peak="$2" quality="${3:-1}"
  sox -R "$WORK/$name.wav" -r "$RATE" -c 1 -C "$quality" "$HERE/$name.ogg" highpass 25 gain -n "$peak"
  echo "make_sounds: $name.ogg ($(stat -c %s "$HERE/$name.ogg") bytes)"
}

# note NAME LENGTH TYPE PITCH FADE_OUT [GAIN_DB]: one short note.
note() {
  local name="$1" len="$2" type="$3" pitch="$4" fadeout="$5" gain="${6:-0}"
  raw "$name" synth "$len" "$type" "$pitch" fade q 0.004 "$len" "$fadeout" gain -6 gain "$gain"
}

# seq NAME PART...: the parts one after another.
seq_() {
  local name="$1"
  shift
  local files=()
  for p in "$@"; do files+=("$WORK/$p.wav"); done
  sox -R "${files[@]}" -e floating-point -b 32 "$WORK/$name.wav"
}

# mix NAME PART...: the parts on top of each other (each at its own level).
mix() {
  local name="$1"
  shift
  local files=()
  for p in "$@"; do files+=(-v 0.5 "$WORK/$p.wav"); done
  sox -R -m "${files[@]}" -e floating-point -b 32 "$WORK/$name.wav"
}

# silence NAME LENGTH
silence() { raw "$1" trim 0 "$2"; }

# --- the jelly ---------------------------------------------------------------

# Landing: a wet, low "blop" (a falling tone wobbled by a fast tremolo) over a
# short soft thud of filtered noise.
raw land_tone synth 0.24 sine 240/70 tremolo 28 60 fade q 0.003 0.24 0.2
raw land_thud synth 0.09 brownnoise lowpass 500 fade q 0.002 0.09 0.08
mix land land_tone land_thud
finish land -3

# Stretch and squash: soft rubbery bends, up for stretching, down for squashing.
raw stretch synth 0.28 sine 260/520 synth 0.28 sine amod 18 tremolo 9 40 fade h 0.03 0.28 0.16
finish stretch -9
raw squash synth 0.26 sine 420/170 synth 0.26 sine amod 16 tremolo 11 40 fade h 0.02 0.26 0.16
finish squash -9

# Hit: a punchy thump with a slap of noise on top.
raw hit_body synth 0.2 sine 160/45 fade q 0.002 0.2 0.17 gain -8 overdrive 8
raw hit_slap synth 0.06 whitenoise gain -8 highpass 1200 fade q 0.001 0.06 0.05 gain -4
mix hit hit_body hit_slap
finish hit -2

# Death: a long sad fall that wobbles to a stop.
raw death synth 0.9 triangle 520+70 tremolo 7 50 lowpass 2200 fade q 0.01 0.9 0.45
finish death -3

# --- level elements ------------------------------------------------------------

# Key pickup: a bright two-note pluck with a sine shimmer above it.
note key_a 0.12 pluck E6 0.08
note key_b 0.42 pluck B6 0.36
seq_ key_notes key_a key_b
raw key_shine synth 0.54 sine 2637 tremolo 22 80 fade q 0.05 0.54 0.4 gain -14
mix key key_notes key_shine
finish key -3

# Gate opening: a rising major arpeggio ending on a held chord.
note gate_1 0.09 pluck C5 0.05
note gate_2 0.09 pluck E5 0.05
note gate_3 0.09 pluck G5 0.05
raw gate_4 synth 0.8 pluck C6 synth 0.8 sine mix E6 fade q 0.004 0.8 0.6 gain -6
seq_ gate gate_1 gate_2 gate_3 gate_4
finish gate -3

# Lever: two mechanical clicks, the second lower (the arm lands).
raw lever_1 synth 0.035 whitenoise bandpass 3200 900 fade q 0.001 0.035 0.03
silence lever_gap 0.07
raw lever_2 synth 0.08 whitenoise bandpass 1400 500 fade q 0.001 0.08 0.07
raw lever_2t synth 0.08 sine 180/90 fade q 0.001 0.08 0.07 gain -8
mix lever_2m lever_2 lever_2t
seq_ lever lever_1 lever_gap lever_2m
finish lever -4

# Door: a heavy slide, rumbling in and out.
raw door_rumble synth 1.0 brownnoise lowpass 320 tremolo 14 30 fade h 0.15 1.0 0.35
raw door_tone synth 1.0 sawtooth 55 lowpass 200 fade h 0.15 1.0 0.35 gain -10
mix door door_rumble door_tone
finish door -4

# Jump pad: a springy "boing".
raw jump synth 0.36 sine 140/620 synth 0.36 sine fmod 7 fade q 0.003 0.36 0.22
finish jump -4

# Fan: an airy whoosh with a blade flutter, made to loop (1 s, the flutter
# runs a whole number of cycles so the seam does not pulse).
raw fan synth 1.0 pinknoise bandpass 700 600 tremolo 12 35
finish fan -12

# Gas: a soft hiss that puffs out and fades.
raw gas synth 0.7 whitenoise gain -8 highpass 2500 lowpass 7000 fade h 0.06 0.7 0.5
finish gas -12

# Platform clunk: a dull wooden knock.
raw clunk_body synth 0.14 sine 110/60 fade q 0.001 0.14 0.12
raw clunk_knock synth 0.03 brownnoise lowpass 1800 fade q 0.001 0.03 0.025 gain -3
mix clunk clunk_body clunk_knock
finish clunk -5

# --- screens -------------------------------------------------------------------

# Coin tick: a tiny high ping, one per coin reaching the counter.
raw coin synth 0.09 sine 2093 synth 0.09 sine mix 3136 fade q 0.001 0.09 0.085
finish coin -8

# Success fanfare: a bright run up to a held major chord.
note fan_1 0.11 pluck C5 0.06
note fan_2 0.11 pluck E5 0.06
note fan_3 0.11 pluck G5 0.06
note fan_4 0.16 pluck C6 0.1
raw fan_chord synth 1.1 pluck C5 synth 1.1 pluck mix E5 synth 1.1 pluck mix G5 synth 1.1 triangle mix C6 \
  fade q 0.004 1.1 0.8 gain -6
seq_ success fan_1 fan_2 fan_3 fan_4 fan_chord
finish success -2

# Fail: a drooping three-note "wah wah waah".
note fail_1 0.28 sawtooth G4 0.1
note fail_2 0.28 sawtooth F#4 0.1
raw fail_3 synth 0.8 sawtooth F4:E4 tremolo 6 40 fade q 0.005 0.8 0.5 gain -6
seq_ fail_raw fail_1 fail_2 fail_3
sox -R "$WORK/fail_raw.wav" -e floating-point -b 32 "$WORK/fail.wav" lowpass 1400
finish fail -4

# Button tap: a short soft pop.
raw tap synth 0.05 sine 900/520 fade q 0.001 0.05 0.045
finish tap -8

# Purchase: a cash-register "ka-ching".
raw buy_ka synth 0.05 whitenoise bandpass 2500 1200 fade q 0.001 0.05 0.045
raw buy_ching synth 0.6 sine 2637 synth 0.6 sine mix 3951 tremolo 30 40 fade q 0.002 0.6 0.5 gain -4
seq_ purchase buy_ka buy_ching
finish purchase -3

# Unlock: a sparkling climb, for a bar that fills.
note unl_1 0.08 pluck G5 0.05
note unl_2 0.08 pluck C6 0.05
note unl_3 0.08 pluck E6 0.05
note unl_4 0.08 pluck G6 0.05
raw unl_5 synth 0.7 pluck C7 synth 0.7 sine mix G7 tremolo 18 50 fade q 0.004 0.7 0.6 gain -8
seq_ unlock unl_1 unl_2 unl_3 unl_4 unl_5
finish unlock -3

# --- music: one quiet loop per theme -------------------------------------------
# Four bars at 100 beats a minute (9.6 s): a plucked arpeggio, a soft bass and
# a faint pad, each note ending inside its own beat so the loop joins cleanly.
# The arpeggio is softened (low-passed) so it sits behind the sound effects.

BEAT=0.6
HALF=0.3

# music NAME "ARP NOTES (8 per bar, 4 bars)" "BASS (1 per bar)" "PAD CHORDS (3 notes per bar, ;-separated)"
music() {
  local name="$1" arp="$2" bass="$3" pads="$4"
  local parts=() i=0
  for n in $arp; do
    raw "${name}_a$i" synth "$HALF" pluck "$n" fade q 0.004 "$HALF" 0.22 lowpass 2600 gain -10
    parts+=("${name}_a$i")
    i=$((i + 1))
  done
  seq_ "${name}_arp" "${parts[@]}"
  parts=()
  i=0
  for n in $bass; do
    raw "${name}_b$i" synth 2.4 triangle "$n" fade h 0.02 2.4 0.6 lowpass 400 gain -3
    parts+=("${name}_b$i")
    i=$((i + 1))
  done
  seq_ "${name}_bass" "${parts[@]}"
  parts=()
  i=0
  IFS=';' read -r -a chords <<< "$pads"
  for c in "${chords[@]}"; do
    read -r p1 p2 p3 <<< "$c"
    raw "${name}_p$i" synth 2.4 sine "$p1" synth 2.4 sine mix "$p2" synth 2.4 sine mix "$p3" \
      fade h 0.5 2.4 0.7 gain -16
    parts+=("${name}_p$i")
    i=$((i + 1))
  done
  seq_ "${name}_pad" "${parts[@]}"
  mix "$name" "${name}_arp" "${name}_bass" "${name}_pad"
  finish "$name" -6 0
}

# Blue: calm, C major (C, Am, F, G).
music music_blue \
  "C5 E5 G5 E5 C5 E5 G5 E5  A4 C5 E5 C5 A4 C5 E5 C5  F4 A4 C5 A4 F4 A4 C5 A4  G4 B4 D5 B4 G4 B4 D5 G5" \
  "C3 A2 F2 G2" \
  "C4 E4 G4;A3 C4 E4;F3 A3 C4;G3 B3 D4"
# Green: bright, G major (G, Em, C, D), a livelier pattern.
music music_green \
  "G4 B4 D5 G5 D5 B4 D5 B4  E4 G4 B4 E5 B4 G4 B4 G4  C5 E5 G5 C6 G5 E5 G5 E5  D5 F#5 A5 D6 A5 F#5 A5 F#5" \
  "G2 E2 C3 D3" \
  "G3 B3 D4;E3 G3 B3;C4 E4 G4;D4 F#4 A4"
# Orange: warm, D dorian (Dm, G, Am, C).
music music_orange \
  "D5 F5 A5 F5 D5 F5 A5 C6  G4 B4 D5 B4 G4 B4 D5 B4  A4 C5 E5 C5 A4 C5 E5 G5  C5 E5 G5 E5 C5 E5 G5 E5" \
  "D3 G2 A2 C3" \
  "D4 F4 A4;G3 B3 D4;A3 C4 E4;C4 E4 G4"

echo "make_sounds: done"
