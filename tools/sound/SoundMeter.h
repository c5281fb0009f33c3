#pragma once
// Measurements of rendered sound as a phone speaker plays it: loudness in
// the 300 Hz - 8 kHz band, weighted as the ear weighs programme loudness,
// where the energy lies, and how the level moves over time. The mix rules (docs/sound.md) are written in these terms, and
// the offline render tool prints them.

#include <string>
#include <vector>

namespace tare::sound {

constexpr int kRate = 44100;

// Third-octave bands from 315 Hz to 8 kHz: the band a phone speaker plays.
constexpr int kBands = 15;
extern const double kBandCentres[kBands];

struct Measure {
  double loudness = -120.0;  // dB: RMS of the loudest 100 ms of the 300 Hz - 8 kHz band, K-weighted
  double average = -120.0;   // dB: RMS of the same over the whole sound
  double peak = -120.0;      // dBFS: sample peak, full band
  double impactShare = 0.0;  // share of the band's energy between 1 and 4 kHz (0..1)
  double centroid = 0.0;     // Hz: the band's spectral centre of gravity
  // Level of each third-octave band, dB relative to the loudest band.
  std::vector<double> spectrum;
  // Level every 10 ms, dB relative to the loudest 10 ms (floored at -40).
  std::vector<double> envelope;
};

// Measures mono samples at kRate. `loop` treats the sound as repeating (its
// loudest window may wrap around the end).
Measure MeasureSound(const std::vector<float>& samples, bool loop = false);

// How far apart two sounds are to the ear, in dB-like units: the spectra's
// RMS difference over the bands, and the envelopes' difference in shape
// (how much of the time they sound, how fast and how deep they pulse).
double SpectrumDistance(const Measure& a, const Measure& b);
double EnvelopeDistance(const Measure& a, const Measure& b);

// The share (0..1) of a sound's energy between lo and hi Hz, of its energy
// from 20 Hz up.
double EnergyShare(const std::vector<float>& samples, double lo, double hi);

// Decibels of a linear amplitude (floored at -120).
double Db(double amplitude);

// Writes mono float samples as a 16-bit WAV; false when the file cannot be written.
bool WriteWav(const std::string& file, const std::vector<float>& samples, int rate = kRate);

// Reads a WAV of 16-bit or 32-bit float samples (what the tools and the sound
// library's wave output write): one vector per channel. False with the reason.
bool ReadWav(const std::string& file, std::vector<std::vector<float>>* channels, int* rate,
             std::string* error);

}  // namespace tare::sound
