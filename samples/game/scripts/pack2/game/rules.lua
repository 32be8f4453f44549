local rules = {}

function rules.score(lines)
    return lines * lines * 10
end

return rules
