// e2e_chunkleak: loads a sound into a mixer chunk and never frees it, as a forgotten
// Mix_FreeChunk would. Built in the sanitizer build only, where the leak checker must report it
// under the suppressions the tests run with (chunkleak.py).
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A tenth of a second of silence as a 16-bit mono WAV file.
std::vector<uint8_t> SilentWav() {
    const uint32_t rate = 22050, dataBytes = rate / 10 * 2;
    std::vector<uint8_t> w;
    for (char c : {'R', 'I', 'F', 'F'}) w.push_back(static_cast<uint8_t>(c));
    Put(w, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) w.push_back(static_cast<uint8_t>(c));
    Put(w, 16, 4);
    Put(w, 1, 2);
    Put(w, 1, 2);
    Put(w, rate, 4);
    Put(w, rate * 2, 4);
    Put(w, 2, 2);
    Put(w, 16, 2);
    for (char c : {'d', 'a', 't', 'a'}) w.push_back(static_cast<uint8_t>(c));
    Put(w, dataBytes, 4);
    w.resize(w.size() + dataBytes, 0);
    return w;
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) != 0) {
        std::fprintf(stderr, "e2e_chunkleak: no audio: %s\n", SDL_GetError());
        return 2;
    }
    const std::vector<uint8_t> wav = SilentWav();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        std::fprintf(stderr, "e2e_chunkleak: the sound did not load: %s\n", Mix_GetError());
        return 2;
    }
    std::printf("loaded a chunk of %u bytes and left it\n", chunk->alen);
    chunk = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
