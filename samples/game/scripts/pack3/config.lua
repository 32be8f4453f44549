-- Delivered later: wins over pack 0.
return { version = "1.0.0", title = "Corvane Sample" }
