// The resources library.
