// The net library.
