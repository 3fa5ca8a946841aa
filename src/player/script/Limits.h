#pragma once
// Bounds on what scripts can build and how long they can run. A movie that reaches one is
// hostile or broken; the machine's answer is defined (the script stops, or the operation does
// nothing) and the player goes on.
#include <cstddef>

namespace player::script {

constexpr size_t MAX_OBJECTS = 200000;            // live objects of a movie
constexpr size_t MAX_PROPERTIES = 65536;          // own properties of one object
constexpr size_t MAX_ARRAY_LENGTH = 1u << 20;     // elements of one array
constexpr size_t MAX_SLOTS = 2u << 20;            // properties and elements of all objects
constexpr size_t MAX_STRING = 1u << 20;           // characters of one string a script makes
constexpr size_t MAX_STRING_BYTES = 64u << 20;    // strings held in properties and elements
constexpr size_t MAX_STACK = 65536;               // values on the operand stack
constexpr int MAX_CALL_DEPTH = 256;               // nested calls, as in the reference player
constexpr size_t MAX_REGISTERED_CLASSES = 1024;   // Object.registerClass symbols
constexpr size_t MAX_STEPS_PER_TICK = 2000000;    // actions of all scripts of one frame
constexpr size_t POLL_STEPS = 4096;               // steps between two looks at the player's clock
constexpr size_t CALL_STEPS = 16;                 // a script function's call: its frame, activation, arguments
constexpr size_t GOTO_STEPS = 1000;               // a goto may replay a timeline
constexpr size_t WORK_PER_STEP = 64;              // bytes of strings, elements or properties
                                                  // made, moved or visited, for one step

}  // namespace player::script
