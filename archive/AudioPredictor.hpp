#pragma once
// The adaptive linear predictor of one audio channel: each byte is coded as its difference from a
// prediction built from the channel's last byte, its recent deltas and the delta of the byte decoded
// just before (on any channel). Every 32 bytes of the channel the weight whose trial predictor erred
// least moves by one step. Header-only: the packer codes with the decoder's own predictor.
#include <array>
#include <cstdint>
#include <cstdlib>

namespace tovnik {

class AudioPredictor {
public:
    static constexpr int32_t kWeightMin = -16; // a decrement is allowed down from here (to -17)
    static constexpr int32_t kWeightMax = 16;  // an increment is allowed below this
    static constexpr uint32_t kAdaptMask = 0x1F;
    static constexpr int kWeights = 5;
    static constexpr int kTrials = 11;

    // The byte that the next decode() will predict, before the symbol is subtracted.
    uint8_t prediction(int32_t crossChannelDelta) const
    {
        const int32_t d2 = lastDelta_ - d1_;
        return predictFrom(lastDelta_, d2, d2_, d3_, crossChannelDelta);
    }

    // Turns one symbol into the channel's next byte and updates the state; crossChannelDelta is
    // shared by all channels and becomes this channel's new delta.
    uint8_t decode(uint8_t symbol, int32_t& crossChannelDelta)
    {
        ++byteCount_;
        d4_ = d3_;
        d3_ = d2_;
        d2_ = lastDelta_ - d1_;
        d1_ = lastDelta_;
        const int32_t predicted = predictFrom(d1_, d2_, d3_, d4_, crossChannelDelta);
        const int32_t value = predicted - symbol;
        const int32_t e = 8 * static_cast<int8_t>(symbol);
        errorSums_[0] += std::abs(e);
        errorSums_[1] += std::abs(e - d1_);
        errorSums_[2] += std::abs(e + d1_);
        errorSums_[3] += std::abs(e - d2_);
        errorSums_[4] += std::abs(e + d2_);
        errorSums_[5] += std::abs(e - d3_);
        errorSums_[6] += std::abs(e + d3_);
        errorSums_[7] += std::abs(e - d4_);
        errorSums_[8] += std::abs(e + d4_);
        errorSums_[9] += std::abs(e - crossChannelDelta);
        errorSums_[10] += std::abs(e + crossChannelDelta);
        // The byte's change is a signed delta, -128..127, widened with its sign.
        // NOLINTNEXTLINE(bugprone-signed-char-misuse)
        lastDelta_ = static_cast<int8_t>(static_cast<uint8_t>(value - lastByte_));
        crossChannelDelta = lastDelta_;
        lastByte_ = value;
        if ((byteCount_ & kAdaptMask) == 0) {
            adapt();
        }
        return static_cast<uint8_t>(value);
    }

    const std::array<int32_t, kWeights>& weights() const { return weights_; }
    uint32_t byteCount() const { return byteCount_; }

private:
    uint8_t predictFrom(int32_t d1, int32_t d2, int32_t d3, int32_t d4, int32_t cross) const
    {
        const int32_t sum = 8 * lastByte_ + weights_[0] * d1 + weights_[1] * d2 + weights_[2] * d3 + weights_[3] * d4 +
                            weights_[4] * cross;
        return static_cast<uint8_t>((sum >> 3) & 0xFF);
    }

    void adapt()
    {
        int best = 0;
        for (int i = 1; i < kTrials; ++i) {
            if (errorSums_[i] < errorSums_[best]) {
                best = i;
            }
        }
        errorSums_.fill(0);
        if (best == 0) {
            return;
        }
        int32_t& weight = weights_[(best - 1) / 2];
        if (best % 2 == 1) {
            if (weight >= kWeightMin) {
                --weight;
            }
        } else if (weight < kWeightMax) {
            ++weight;
        }
    }

    std::array<int32_t, kWeights> weights_{};
    int32_t d1_ = 0, d2_ = 0, d3_ = 0, d4_ = 0;
    int32_t lastDelta_ = 0;
    std::array<uint32_t, kTrials> errorSums_{};
    uint32_t byteCount_ = 0;
    int32_t lastByte_ = 0;
};

} // namespace tovnik
