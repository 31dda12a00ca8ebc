# Runs lv2info on the plug-in URI and checks what a user reads there: every
# port with its symbol, name and kind, the control ranges and defaults in
# their units, the toggles, the shapes and notes as scale points, and the
# nine presets. lv2info prints no units; the description it writes with -p
# holds them, and is checked for each port's unit.
#   cmake -DURI=... -DWORK_DIR=... -P CheckLv2info.cmake   (LV2_PATH from the environment)
execute_process(COMMAND lv2info ${URI} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${rc}): ${err}")
endif()
# -p appends: start from an empty file.
file(MAKE_DIRECTORY ${WORK_DIR})
set(description_file ${WORK_DIR}/lv2info-description.ttl)
file(REMOVE ${description_file})
execute_process(COMMAND lv2info -p ${description_file} ${URI} OUTPUT_QUIET
                ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info -p failed (${rc}): ${err}")
endif()
file(READ ${description_file} description)
# Ports are the blocks of the plug-in's lv2:port list, one tab deep.
string(REPLACE "lv2:port [\n" "@PORT@" ports_described "${description}")
string(REPLACE "\n\t] , [\n" "@PORT@" ports_described "${ports_described}")
string(REPLACE "\n\t] " "@PORT@" ports_described "${ports_described}")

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

# index|symbol|name|kind|minimum|maximum|default|unit
# kind: control, toggle, shapes, notes, audio-in, audio-out, time; unit: hz, pc or -
set(ports
    "0|pitch|Pitch|control|1.000000|5000.000000|2500.500000|hz"
    "1|depth|Depth|control|0.000000|100.000000|10.000000|pc"
    "2|waveform|WaveForm|shapes|0.000000|4.000000|0.000000|-"
    "3|sync|Sync|toggle|0.000000|1.000000|0.000000|-"
    "4|speed|Speed|control|0.010000|10.000000|0.010000|hz"
    "5|input_level|Input Level|control|0.000000|100.000000|100.000000|pc"
    "6|output_level|Output Level|control|0.000000|100.000000|100.000000|pc"
    "7|mix_level|Mix Level|control|0.000000|100.000000|100.000000|pc"
    "8|enable_speed|Enable Speed|toggle|0.000000|1.000000|1.000000|-"
    "9|stereo|Mono/Stereo|toggle|0.000000|1.000000|0.000000|-"
    "10|speed_note|Speed Note|notes|0.000000|17.000000|0.000000|-"
    "11|in_l|In L|audio-in" "12|in_r|In R|audio-in" "13|out_l|Out L|audio-out"
    "14|out_r|Out R|audio-out" "15|time|Time|time")
set(shapes "0.0 = \"Sine\"" "1.0 = \"Square\"" "2.0 = \"Saw pos.\"" "3.0 = \"Saw neg.\""
    "4.0 = \"Triangle\"")
set(notes "1/1" "1/2" "1/4" "1/8" "1/16" "1/32" "1/1 T" "1/2 T" "1/4 T" "1/8 T" "1/16 T"
    "1/32 T" "1/1 D" "1/2 D" "1/4 D" "1/8 D" "1/16 D" "1/32 D")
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
        list(GET port 4 minimum)
        list(GET port 5 maximum)
        list(GET port 6 default)
        list(GET port 7 unit)
        expect("lv2core#ControlPort" port${index})
        expect("Minimum:     ${minimum}\n" port${index})
        expect("Maximum:     ${maximum}\n" port${index})
        expect("Default:     ${default}\n" port${index})
        # The port's block in the written description: from the separator
        # before its symbol to the next one (scale points nest deeper).
        string(FIND "${ports_described}" "lv2:symbol \"${symbol}\"" at)
        if(at EQUAL -1)
            list(APPEND failures "no port ${symbol} in the description")
        else()
            string(SUBSTRING "${ports_described}" 0 ${at} before)
            string(FIND "${before}" "@PORT@" open REVERSE)
            string(SUBSTRING "${ports_described}" ${open} -1 block)
            string(SUBSTRING "${block}" 6 -1 block)
            string(FIND "${block}" "@PORT@" close)
            string(SUBSTRING "${block}" 0 ${close} described${index})
            if(unit STREQUAL "-")
                string(FIND "${described${index}}" "units#unit" at)
                if(NOT at EQUAL -1)
                    list(APPEND failures "port ${symbol} has a unit")
                endif()
            else()
                expect("units#unit> <http://lv2plug.in/ns/extensions/units#${unit}>"
                       described${index})
            endif()
        endif()
    endif()
    if(kind STREQUAL "toggle")
        expect("lv2core#toggled" port${index})
    elseif(kind STREQUAL "shapes" OR kind STREQUAL "notes")
        expect("lv2core#enumeration" port${index})
        expect("lv2core#integer" port${index})
        if(kind STREQUAL "shapes")
            foreach(point IN LISTS shapes)
                expect("${point}\n" port${index})
            endforeach()
        else()
            set(n 0)
            foreach(note IN LISTS notes)
                expect("\t${n}.0 = \"${note}\"\n" port${index})
                math(EXPR n "${n} + 1")
            endforeach()
        endif()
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
message(STATUS "lv2info shows Gyre with its 16 ports, their units and 9 presets")
