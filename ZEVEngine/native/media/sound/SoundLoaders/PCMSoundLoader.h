#pragma once

#include "ZEVEngine/native/media/sound/SoundLoader.h"

// Raw PCM whose header is set up by its user; no file extension selects it.
class PCMSoundLoader : public SoundLoader {
public:
    uint32_t getStreamChunkSize() const override { return 65536; }
    uint32_t getType() const override { return ltPCM; }

protected:
    bool parseHeader(const uint8_t*, uint32_t) override { return mHeaderValid; }
    uint32_t decode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room, uint32_t* consumed,
                    bool) override {
        return copyDecode(source, sourceSize, target, room, consumed);
    }
};
