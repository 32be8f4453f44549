local board = { width = 8, height = 8 }

function board.cell(x, y)
    return (y - 1) * board.width + x
end

return board
