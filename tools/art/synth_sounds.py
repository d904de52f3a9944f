#!/usr/bin/env python3
"""Synthesises the game's sounds as 16-bit mono WAV files.

usage: synth_sounds.py <output dir>

Everything is computed from fixed note lists, so every run writes the same samples.
The music is rendered into a ring buffer of exactly its loop length: note tails that run
past the end wrap round to the start, so the last sample leads straight into the first.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100


def note_frequency(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def seconds(count):
    return int(round(count * RATE))


def add_tone(buffer, start, length, frequency, volume, decay, partials=((1, 1.0),),
             attack=0.005, end_frequency=None, wrap=False):
    """Adds a decaying tone of a few partials; an optional glide to end_frequency."""
    attack_samples = max(1, seconds(attack))
    release_samples = min(seconds(0.01), length)
    phase = 0.0
    for i in range(length):
        t = i / RATE
        glide = frequency if end_frequency is None else (
            frequency + (end_frequency - frequency) * i / length)
        phase += 2.0 * math.pi * glide / RATE
        envelope = min(1.0, i / attack_samples) * math.exp(-t * decay)
        if i >= length - release_samples:
            envelope *= (length - i) / release_samples
        sample = sum(weight * math.sin(phase * ratio) for ratio, weight in partials)
        index = start + i
        if wrap:
            index %= len(buffer)
        elif index >= len(buffer):
            break
        buffer[index] += volume * envelope * sample


def add_noise(buffer, start, length, volume, decay, smoothing):
    """Adds a burst of low-passed noise from a fixed linear congruential sequence."""
    state = 12345
    smoothed = 0.0
    for i in range(min(length, len(buffer) - start)):
        state = (1103515245 * state + 12345) % 2147483648
        white = state / 1073741824.0 - 1.0
        smoothed += smoothing * (white - smoothed)
        buffer[start + i] += volume * math.exp(-i / RATE * decay) * smoothed


def normalised(buffer, peak):
    loudest = max(abs(s) for s in buffer) or 1.0
    return [s * peak / loudest for s in buffer]


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
                      for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05))
PIANO = ((1, 1.0), (2, 0.4), (3, 0.15))
SOFT = ((1, 1.0), (2, 0.15))
REED = ((1, 1.0), (3, 0.3), (5, 0.12))


def button_sound():
    buffer = [0.0] * seconds(0.12)
    add_tone(buffer, 0, len(buffer), 880.0, 1.0, 38.0, SOFT, end_frequency=620.0)
    return normalised(buffer, 0.7)


def tap_sound():
    buffer = [0.0] * seconds(0.09)
    add_tone(buffer, 0, len(buffer), 1320.0, 1.0, 55.0, BELL, attack=0.002)
    add_noise(buffer, 0, seconds(0.01), 0.15, 300.0, 0.5)
    return normalised(buffer, 0.7)


def dull_tap_sound():
    buffer = [0.0] * seconds(0.12)
    add_tone(buffer, 0, len(buffer), 330.0, 1.0, 45.0, SOFT, attack=0.004, end_frequency=260.0)
    add_noise(buffer, 0, seconds(0.04), 0.4, 90.0, 0.08)
    return normalised(buffer, 0.6)


def clear_sound():
    buffer = [0.0] * seconds(1.4)
    for step, midi in enumerate((72, 76, 79, 84)):
        add_tone(buffer, seconds(0.11 * step), seconds(1.4 - 0.11 * step),
                 note_frequency(midi), 1.0, 3.5, BELL)
    for midi in (72, 76, 79):
        add_tone(buffer, seconds(0.44), seconds(0.96), note_frequency(midi), 0.5, 2.5, PIANO)
    return normalised(buffer, 0.75)


def game_miss_sound():
    buffer = [0.0] * seconds(1.3)
    for step, midi in enumerate((67, 64, 60)):
        length = seconds(0.7 if step == 2 else 0.3)
        add_tone(buffer, seconds(0.3 * step), length, note_frequency(midi), 1.0,
                 2.0 if step == 2 else 4.0, REED, attack=0.02,
                 end_frequency=note_frequency(midi) * (0.94 if step == 2 else 0.99))
    return normalised(buffer, 0.6)


def star_sound():
    buffer = [0.0] * seconds(0.6)
    add_tone(buffer, 0, len(buffer), note_frequency(88), 1.0, 7.0, BELL, attack=0.002)
    add_tone(buffer, seconds(0.06), seconds(0.54), note_frequency(95), 0.6, 8.0, BELL,
             attack=0.002)
    return normalised(buffer, 0.7)


# The tune: 90 beats a minute (29400 samples a beat), eight bars of four beats.
BEAT = 29400
CHORDS = ((48, 55, 60, 64), (45, 52, 57, 60), (41, 48, 53, 57), (43, 50, 55, 59),
          (48, 55, 60, 64), (45, 52, 57, 60), (41, 48, 53, 57), (43, 50, 55, 62))
# (beat, length in beats, midi note) for the melody over the eight bars.
MELODY = ((0, 1.5, 76), (1.5, 0.5, 74), (2, 2, 72), (4, 1, 69), (5, 1, 72), (6, 2, 76),
          (8, 1.5, 77), (9.5, 0.5, 76), (10, 1, 74), (11, 1, 72), (12, 3, 74), (15, 1, 71),
          (16, 1.5, 76), (17.5, 0.5, 79), (18, 2, 81), (20, 1, 79), (21, 1, 76), (22, 2, 72),
          (24, 1.5, 74), (25.5, 0.5, 72), (26, 1, 69), (27, 1, 71), (28, 4, 72))


def music():
    buffer = [0.0] * (BEAT * 32)
    for bar, chord in enumerate(CHORDS):
        first = bar * 4 * BEAT
        bass = chord[0] - 12
        add_tone(buffer, first, 2 * BEAT, note_frequency(bass), 0.5, 1.2, SOFT,
                 attack=0.01, wrap=True)
        add_tone(buffer, first + 2 * BEAT, 2 * BEAT, note_frequency(bass + 7), 0.4, 1.2,
                 SOFT, attack=0.01, wrap=True)
        for eighth in range(8):
            midi = chord[1 + (0, 1, 2, 1)[eighth % 4]] + 12
            add_tone(buffer, first + eighth * BEAT // 2, 2 * BEAT, note_frequency(midi),
                     0.16, 3.0, PIANO, attack=0.004, wrap=True)
    for beat, length, midi in MELODY:
        add_tone(buffer, int(beat * BEAT), int((length + 1) * BEAT), note_frequency(midi),
                 0.3, 1.1, BELL, attack=0.01, wrap=True)
    return normalised(buffer, 0.5)


SOUNDS = {
    "main_se_btn.wav": button_sound,
    "main_se_tap.wav": tap_sound,
    "main_se_miss.wav": dull_tap_sound,
    "main_se_clear.wav": clear_sound,
    "main_se_game_miss.wav": game_miss_sound,
    "main_se_star.wav": star_sound,
    "main_se_bgm.wav": music,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: synth_sounds.py <output dir>")
    for name, make in SOUNDS.items():
        write_wav(os.path.join(sys.argv[1], name), make())


if __name__ == "__main__":
    main()
