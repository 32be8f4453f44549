return { start = "Start", quit = "Quit" }
