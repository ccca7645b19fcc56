#pragma once
// The default world's music and mood: the music player with its catalogue of generated tracks, bird song
// over the first areas, the weather (rain and snow particle systems with their sounds, driven by weather
// volumes laid over the areas and a global wind), a footbridge over the harbour lane that dithers out when
// it hides the boat, a glowing warning lamp on it, and little wind turbines that start turning one by one.

#include <memory>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

class SoundsStaticData;

namespace content {

struct AmbienceWorld {
    eng::GameObject* music = nullptr;     // MusicManager with its audio source
    eng::GameObject* ambience = nullptr;  // SoundManager with the bird song
    eng::GameObject* weather = nullptr;   // WeatherSystem with its particle systems and sounds
    eng::GameObject* bridge = nullptr;    // carries the OcclusionFader
    eng::GameObject* lamp = nullptr;      // carries the Glow
};

// Where the weather volumes stand, by area index: rain and snow strengths (0..1).
struct AreaWeather {
    float rain;
    float snow;
};
AreaWeather WeatherOfArea(int area);

// The music catalogue over the generated tracks (made once per run).
std::shared_ptr<SoundsStaticData> MusicCatalogue();

// Adds everything above. `levelManager` is the scene's LevelManager object, `boat` the boat, `camera` the
// main camera (its camera data's volume trigger becomes the boat, so volumes apply where the boat is).
AmbienceWorld BuildAmbience(eng::Scene& scene, eng::GameObject* levelManager, eng::GameObject* boat,
                            eng::GameObject* camera);

}  // namespace content
