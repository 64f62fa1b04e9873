#!/usr/bin/env python3
"""Generates the game's small sound clips: 8-bit mono WAV files at 22050 Hz.

    python3 tools/clipgen/clipgen.py [OUTPUT_DIR]     (default: assets/audio)

Standard library only, and deterministic: the same files on every run.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


def envelope(t, length, attack=0.005, release=0.03):
    """A linear attack and release so that no clip starts or ends with a click."""
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, volume=0.6, decay=0.0, shape="sine"):
    samples = []
    for i in range(int(length * RATE)):
        t = i / RATE
        phase = (freq * t) % 1.0
        if shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif shape == "triangle":
            v = 4.0 * abs(phase - 0.5) - 1.0
        else:
            v = math.sin(2.0 * math.pi * phase)
        samples.append(v * volume * math.exp(-decay * t) * envelope(t, length))
    return samples


def sweep(f0, f1, length, volume=0.6):
    samples, phase = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * i / n
        phase += f / RATE
        samples.append(math.sin(2.0 * math.pi * phase) * volume * envelope(t, length))
    return samples


def noise(length, volume=0.5, decay=20.0, seed=12345):
    """Seeded pseudo-random noise (a linear congruential generator)."""
    samples, state = [], seed
    for i in range(int(length * RATE)):
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        t = i / RATE
        v = state / 0x3FFFFFFF - 1.0
        samples.append(v * volume * math.exp(-decay * t) * envelope(t, length, release=0.01))
    return samples


def mix(*parts):
    out = [0.0] * max(len(p) for p in parts)
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def notes(sequence, note_length, volume=0.5, shape="triangle"):
    out = []
    for freq in sequence:
        out += tone(freq, note_length, volume, decay=2.0, shape=shape) if freq else [0.0] * int(note_length * RATE)
    return out


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)  # 8-bit samples are unsigned, 128 is silence
        w.setframerate(RATE)
        w.writeframes(bytes(max(0, min(255, int(round(128 + 127 * max(-1.0, min(1.0, s)))))) for s in samples))


C4, D4, E4, F4, G4, A4, B4, C5, E5, G5 = 261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 493.88, 523.25, 659.25, 783.99

CLIPS = {
    "button_click": lambda: tone(1200, 0.06, 0.5, decay=60.0, shape="square"),
    "pick_up": lambda: sweep(600, 1400, 0.12, 0.45),
    "hammer": lambda: mix(noise(0.22, 0.6, decay=18.0), tone(90, 0.22, 0.5, decay=14.0)),
    "win": lambda: notes([C5, E5, G5, C5 * 2], 0.2, 0.5) + tone(C5 * 2, 0.4, 0.4, decay=3.0),
    "fail": lambda: notes([G4, F4, E4], 0.22, 0.5, shape="sine") + tone(C4, 0.5, 0.4, decay=3.0),
    # Loops seamlessly: whole notes of a bar, every note starts and ends at zero.
    "main_theme": lambda: mix(notes([C4, E4, G4, E4, F4, A4, G4, D4], 0.25, 0.35),
                              notes([C4 / 2, C4 / 2, F4 / 2, G4 / 2], 0.5, 0.25, shape="sine")),
}


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "audio")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in CLIPS.items():
        path = os.path.join(out_dir, name + ".wav")
        samples = make()
        write(path, samples)
        print(f"{os.path.normpath(path)}: {len(samples) / RATE:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
