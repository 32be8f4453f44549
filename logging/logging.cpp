// The logging library.
