// The game library's anchor: keeps the target non-empty while its folders fill up.
namespace game {
int GameLibraryVersion() { return 1; }
} // namespace game
