# Runs lv2info on the plug-in URI and checks what a user reads there: every
# port with its symbol, name and kind, the control ranges, the toggles, the
# wave shapes as scale points, and the nine presets.
#   cmake -DURI=... -P CheckLv2info.cmake   (LV2_PATH from the environment)
execute_process(COMMAND lv2info ${URI} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${rc}): ${err}")
endif()

set(failures "")
macro(expect text where)
    string(FIND "${${where}}" "${text}" at)
    if(at EQUAL -1)
        list(APPEND failures "${where}: no \"${text}\"")
    endif()
endmacro()

expect("Name:              Gyre" out)
expect("Class:             Modulator Plugin" out)
expect("Author:            Kestrova" out)
foreach(preset "Default" "Ultra slow LFO sine" "Slow LFO sine" "Fast LFO sine"
        "Very fast LFO sine" "Ultra fast LFO sine" "Saw Falling" "Beat Add" "Low Pad Vibe")
    expect("\n\t         ${preset}\n" out)
endforeach()

# index|symbol|name|kind (control, toggle, shapes, audio-in, audio-out, time)
set(ports
    "0|pitch|Pitch|control" "1|depth|Depth|control" "2|waveform|WaveForm|shapes"
    "3|sync|Sync|toggle" "4|speed|Speed|control" "5|input_level|Input Level|control"
    "6|output_level|Output Level|control" "7|mix_level|Mix Level|control"
    "8|enable_speed|Enable Speed|toggle" "9|stereo|Mono/Stereo|toggle"
    "10|in_l|In L|audio-in" "11|in_r|In R|audio-in" "12|out_l|Out L|audio-out"
    "13|out_r|Out R|audio-out" "14|time|Time|time")
foreach(port IN LISTS ports)
    string(REPLACE "|" ";" port "${port}")
    list(GET port 0 index)
    list(GET port 1 symbol)
    list(GET port 2 name)
    list(GET port 3 kind)
    # The port's own paragraph: from its heading to the next one.
    string(FIND "${out}" "\tPort ${index}:\n" begin)
    if(begin EQUAL -1)
        list(APPEND failures "no port ${index}")
        continue()
    endif()
    string(SUBSTRING "${out}" ${begin} -1 rest)
    string(FIND "${rest}" "\n\tPort " end)
    string(SUBSTRING "${rest}" 0 ${end} port${index})
    expect("Symbol:      ${symbol}\n" port${index})
    expect("Name:        ${name}\n" port${index})
    if(kind STREQUAL "audio-in" OR kind STREQUAL "audio-out")
        expect("lv2core#AudioPort" port${index})
    elseif(kind STREQUAL "time")
        expect("atom#AtomPort" port${index})
        expect("lv2core#connectionOptional" port${index})
    else()
        expect("lv2core#ControlPort" port${index})
        expect("Minimum:     0.000000" port${index})
        expect("Maximum:     1.000000" port${index})
    endif()
    if(kind STREQUAL "toggle")
        expect("lv2core#toggled" port${index})
    elseif(kind STREQUAL "shapes")
        expect("lv2core#enumeration" port${index})
        foreach(point "0.0 = \"Sine\"" "0.25 = \"Square\"" "0.5 = \"Saw pos.\""
                "0.75 = \"Saw neg.\"" "1.0 = \"Triangle\"")
            expect("${point}" port${index})
        endforeach()
    endif()
    if(kind MATCHES "^audio-in|^time")
        expect("lv2core#InputPort" port${index})
    elseif(kind STREQUAL "audio-out")
        expect("lv2core#OutputPort" port${index})
    endif()
endforeach()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "lv2info does not show the plug-in as intended:\n  ${failures}\n\n${out}")
endif()
message(STATUS "lv2info shows Gyre with its 15 ports and 9 presets")
