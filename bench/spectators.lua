-- wrk script: each connection polls what the viewer polls, in turn, and
-- revalidates every document with the tag of the last copy it got, as the
-- viewer does. Which document a response is the answer to is told by its
-- body (a 304 has none, and its tag is already the one held); an empty
-- list could be the coins or the cards, and its tag is not kept.
-- The script's argument (after "--") is the pause in ms before each request:
-- 0, or none, polls as fast as the server answers.
local paths = {"/turtle", "/coin", "/card", "/camera", "/floor"}
local tags = {}
local turn = 0
local pause = 0

function init(args)
    pause = tonumber(args[1] or "0") or 0
end

function delay()
    return pause
end

function request()
    turn = turn % #paths + 1
    local path = paths[turn]
    local headers = {}
    if tags[path] then
        headers["If-None-Match"] = tags[path]
    end
    return wrk.format("GET", path, headers)
end

local function document_of(body)
    if body:sub(2, 4) == "PNG" then
        return "/floor"
    elseif body:find('"tid"', 1, true) then
        return "/turtle"
    elseif body:find('"ord"', 1, true) then
        return "/coin"
    elseif body:find('"card"', 1, true) then
        return "/card"
    elseif body:find('"x0"', 1, true) then
        return "/camera"
    end
end

function response(status, headers, body)
    local tag = headers["ETag"]
    if status == 200 and tag then
        local path = document_of(body)
        if path then
            tags[path] = tag
        end
    end
end
