local hud = {}

function hud.show(title)
    print("[hud] " .. title)
end

return hud
