-- Overridden by the copy in pack 3.
return { version = "0.0.1", title = "Old title" }
