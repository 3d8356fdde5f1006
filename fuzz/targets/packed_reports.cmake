qv_add_fuzz(packed_reports LIBS qv_chart)
