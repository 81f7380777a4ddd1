-- vertcs.csv: code, "name", -, -, unit code, datum code
SELECT v.code || ',"' || replace(v.name, '"', '') || '",,,' ||
       (SELECT a.uom_code FROM axis a
        WHERE a.coordinate_system_auth_name = v.coordinate_system_auth_name
          AND a.coordinate_system_code = v.coordinate_system_code
        ORDER BY a.coordinate_system_order LIMIT 1) || ',' || v.datum_code
FROM vertical_crs v
WHERE v.auth_name = 'EPSG'
ORDER BY CAST(v.code AS INTEGER);
