#pragma once
// Registers the platform bridge's components (CTarnwickSDK, CAppsFlyerSDK) with the component
// registry, so that scripts can add them by name and templates can hold them. Idempotent.
namespace quillmoor {

void registerPlatformComponentTypes();

}  // namespace quillmoor
