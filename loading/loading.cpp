// The loading library.
