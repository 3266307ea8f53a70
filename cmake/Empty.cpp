// Placeholder unit for an area library that has no code yet.
